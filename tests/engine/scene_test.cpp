/*
 * Runs each test on a fresh TestRuntime and checks what a scene load replaces, keeps or refuses,
 * which links may be opened, and when closures posted by another thread run. Frames advance only
 * when a test asks for them, so each expectation belongs to a known frame. Keeper's static
 * instance outlives any one runtime, so the test that uses it clears it at both ends.
 */
#include <gtest/gtest.h>

#include <thread>

#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct Keeper : Behaviour {
    static Keeper* instance;
    bool kept = false;
    void awake() override { kept = claim_singleton(instance, this); }
    // A duplicate is destroyed while the first Keeper still holds the slot; without the comparison
    // its end would wipe the pointer to the survivor.
    void on_destroy() override {
        if (instance == this) instance = nullptr;
    }
};
Keeper* Keeper::instance = nullptr;

TEST(Scenes, LoadReplacesObjectsButSurvivorsAndSingletonRule) {
    test::TestRuntime t;
    Keeper::instance = nullptr;
    auto build = [](Runtime& r) {
        r.create("level");
        r.create("manager")->add<Keeper>();
    };
    t.load("a", build);
    ASSERT_NE(Keeper::instance, nullptr);
    GameObject* first = Keeper::instance->game_object();
    t.load("b", build);  // the copy in the new scene destroys its own object
    t.frames(1);
    EXPECT_EQ(Keeper::instance->game_object(), first);
    int managers = 0;
    for (auto& o : t->objects()) managers += o->name == "manager";
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(t->scenes().active_name(), "b");
    Keeper::instance = nullptr;
}

TEST(Scenes, UnknownSceneLogsAndKeepsCurrent) {
    test::TestRuntime t;
    t.load("a", [](Runtime& r) { r.create("x"); });
    t->scenes().load("nowhere");
    // An index that no scene has is refused like an unknown name, leaving "a" active.
    t->scenes().load(99);
    EXPECT_EQ(t->scenes().load_async("nowhere"), nullptr);
    t.frames(2);
    EXPECT_EQ(t->scenes().active_name(), "a");
    EXPECT_TRUE(t.logged("nowhere"));
    EXPECT_NE(t->find("x"), nullptr);
}

TEST(Scenes, BackgroundLoadReportsRealProgressAndHoldsAtNinetyPercent) {
    test::TestRuntime t;
    t.load("menu", [](Runtime& r) { r.create("menu_root"); });
    int built = 0;
    t->scenes().register_scene("big", [&built](SceneBuild& b) {
        for (int i = 0; i < 4; ++i)
            b.step([&built, &r = b.runtime, i] {
                r.create("part" + std::to_string(i));
                ++built;
            });
    });
    auto load = t->scenes().load_async("big");
    ASSERT_NE(load, nullptr);
    // Must be set before the build finishes, or the scene would go live and the last value seen
    // would be 1.0.
    load->allow_scene_activation = false;
    std::vector<float> seen;
    for (int i = 0; i < 8; ++i) {
        t.frames(1);
        seen.push_back(load->progress());
    }
    EXPECT_EQ(built, 4);
    // One build step runs per frame: 0.225 after the first, 0.675 after the third, 0.9 after the
    // fourth, and the other four frames stay there.
    EXPECT_FLOAT_EQ(seen[0], 0.9f * 1 / 4);
    EXPECT_FLOAT_EQ(seen[2], 0.9f * 3 / 4);
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_FALSE(load->is_done());
    EXPECT_NE(t->find("menu_root"), nullptr);  // old scene still live
    EXPECT_EQ(t->find("part0"), nullptr);      // new one not yet
    load->allow_scene_activation = true;
    t.frames(1);
    EXPECT_TRUE(load->is_done());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(t->find("menu_root"), nullptr);
    EXPECT_NE(t->find("part3"), nullptr);
    EXPECT_EQ(t->scenes().active_name(), "big");
}

TEST(Application, LinksOnlyHttpHttpsMarket) {
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {{"https://example.org/privacy", true},
                 {"http://example.org", true},
                 {"market://details?id=x", true},
                 {"HTTPS://EXAMPLE.ORG", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"https://a.org/ --flag", false},
                 {"https://a.org/\n;rm", false},
                 {"https://", false},
                 {"", false}};
    test::TestRuntime t;
    for (auto& c : cases) EXPECT_EQ(t->app().open_url(c.url), c.ok) << c.url;
    // The four accepted addresses; a refused one is not recorded as opened.
    EXPECT_EQ(t->app().opened_urls().size(), 4u);
    EXPECT_TRUE(t.logged("refused"));
}

TEST(Application, ClosuresPostedFromOtherThreadsRunOnMainThreadNextFrame) {
    test::TestRuntime t;
    std::thread::id main_id = std::this_thread::get_id(), ran_on;
    int ran = 0;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            t->app().post([&] {
                ++ran;
                ran_on = std::this_thread::get_id();
            });
    });
    worker.join();
    // The worker has already been joined, so zero here shows that posting only queues. The plain
    // int needs no lock, as the closures touch it on the main thread.
    EXPECT_EQ(ran, 0);
    t.frames(1);
    EXPECT_EQ(ran, 100);
    EXPECT_EQ(ran_on, main_id);
}

}  // namespace
}  // namespace fl
