#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "engine/ui_event_system.hpp"
#include "scenes/ui_builder.hpp"
#include "support/step_journal.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

using test::Journal;
using test::StepRecorder;

// Starts a routine and a delayed call as soon as it is built.
struct Busy : Behaviour {
    int ran = 0, called = 0;
    Routine work() {
        ++ran;
        co_await wait_seconds(0.1);
        ++ran;
    }
    void begin() {
        start_routine(work());
        invoke("later", 0.1, [this] { ++called; });
    }
};

// A canvas that survives loads, from the first scene, and a scene "staged" that builds a
// child and a button under it and a busy object of its own.
struct StagingTest : ::testing::Test {
    Journal j;
    test::TestRuntime t;
    GameObject* keeper = nullptr;
    Busy* busy = nullptr;
    int clicks = 0;
    const Vec2 centre{640, 360};

    void SetUp() override {
        t.load("first", [this](Runtime& r) {
            keeper = ui::canvas(r, "keeper");
            keeper->dont_destroy_on_load();
        });
        t->scenes().register_scene("staged", [this](SceneBuild& b) {
            b.step([this, &r = b.runtime] {
                r.create("guest", keeper)->add<StepRecorder>(&j, "guest");
                ui::button(r, keeper, "Go", Place::at(centre.x, centre.y, 200, 80), "Go", "go",
                           [this] { ++clicks; });
                busy = r.create("busy")->add<Busy>();
                busy->begin();
            });
        });
        t->scenes().register_scene(
            "plain", [](SceneBuild& b) { b.step([&r = b.runtime] { r.create("plain_root"); }); });
    }
    std::shared_ptr<AsyncLoad> held_load() {
        auto l = t->scenes().load_async("staged");
        l->allow_scene_activation = false;
        t.frames(3);
        return l;
    }
    void click() {
        t->input().set_pointer(centre);
        t->input().set_mouse_button(0, true);
        t.frames(1);
        t->input().set_mouse_button(0, false);
        t.frames(1);
    }
};

TEST_F(StagingTest, PlainLoadDiscardingAStagedChildOfASurvivorUnhooksIt) {
    auto l = held_load();
    ASSERT_EQ(keeper->child_count(), 2u);
    t->scenes().load("plain");
    t.frames(1);
    ASSERT_EQ(keeper->child_count(), 0u);
    keeper->set_active(false);  // walks the children
    keeper->set_active(true);
    t.frames(1);
    EXPECT_NE(t->find("plain_root"), nullptr);
    EXPECT_TRUE(j.empty());  // never activated, so no steps
}

// Routines and delayed calls its build started, and buttons it hung under a survivor,
// wait for the scene's activation; their time counts from there.
TEST_F(StagingTest, NothingOfAHeldSceneRunsOrTakesInputBeforeActivation) {
    auto l = held_load();
    t.seconds(0.5);
    click();
    EXPECT_EQ(t->ui().hit(centre), nullptr);
    EXPECT_EQ(busy->ran, 0);
    EXPECT_EQ(busy->called, 0);
    EXPECT_EQ(clicks, 0);

    l->allow_scene_activation = true;
    t.frames(1);
    ASSERT_TRUE(l->is_done());
    EXPECT_EQ(busy->ran, 1);  // started with the scene
    EXPECT_EQ(busy->called, 0);
    t.seconds(0.1);
    EXPECT_EQ(busy->ran, 2);
    EXPECT_EQ(busy->called, 1);
    click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(StagingTest, PlainLoadEndsWhatTheDiscardedBuildStarted) {
    auto l = held_load();
    t->scenes().load("plain");
    t.frames(1);
    EXPECT_EQ(t->scheduler().running_count(), 0u);
    t.seconds(0.5);  // the calls of the freed behaviour never run
    EXPECT_NE(t->find("plain_root"), nullptr);
}

struct LoadCase {
    const char* name;
    int steps;
    int frames;  // before the plain load, if any
    bool hold;
    bool plain_load;
    float progress;
    bool done, cancelled;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

class BackgroundLoadOutcome : public ::testing::TestWithParam<LoadCase> {};

// A background load thrown away by a plain load is cancelled, never done; one with no
// build steps gets to 0.9 like any other.
TEST_P(BackgroundLoadOutcome, ReportsProgressDoneAndCancelled) {
    const LoadCase& c = GetParam();
    test::TestRuntime t;
    t.load("menu", [](Runtime& r) { r.create("menu_root"); });
    t->scenes().register_scene("bg", [&c](SceneBuild& b) {
        for (int i = 0; i < c.steps; ++i) b.step([&r = b.runtime] { r.create("bg_part"); });
    });
    auto l = t->scenes().load_async("bg");
    l->allow_scene_activation = !c.hold;
    t.frames(c.frames);
    if (c.plain_load) t.load("plain", [](Runtime& r) { r.create("plain_root"); });
    for (int round = 0; round < 2; ++round) {  // and it stays so
        EXPECT_FLOAT_EQ(l->progress(), c.progress);
        EXPECT_EQ(l->is_done(), c.done);
        EXPECT_EQ(l->is_cancelled(), c.cancelled);
        t.frames(5);
    }
    EXPECT_EQ(t->find("menu_root") != nullptr, !c.done && !c.plain_load);
    EXPECT_EQ(t->scenes().active_name(), c.plain_load ? "plain" : c.done ? "bg" : "menu");
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, BackgroundLoadOutcome,
    ::testing::Values(LoadCase{"held_then_plain_load", 2, 3, true, true, 0.9f, false, true},
                      LoadCase{"building_then_plain_load", 4, 1, false, true, 0.225f, false, true},
                      LoadCase{"no_build_steps_held", 0, 3, true, false, 0.9f, false, false},
                      LoadCase{"no_build_steps", 0, 3, false, false, 1.0f, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fl
