#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "support/test_runtime.hpp"

namespace fl {
namespace {

// Writes each step it receives into a shared journal.
struct Recorder : Behaviour {
    std::vector<std::string>* journal;
    std::string tag;
    Recorder(std::vector<std::string>* j, std::string t) : journal(j), tag(std::move(t)) {}
    void note(const char* step) { journal->push_back(tag + ":" + step); }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void fixed_update() override { note("fixed"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
    void on_application_quit() override { note("quit"); }
};

std::vector<std::string> only(const std::vector<std::string>& j, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& s : j)
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

TEST(Lifecycle, SceneBuildDefersCreationThenRunsStepsInSceneOrder) {
    std::vector<std::string> j;  // outlives the runtime, whose teardown still writes to it
    test::TestRuntime t;
    t.rt->scenes().register_scene("s", [&j](SceneBuild& b) {
        b.step([&] {
            GameObject* a = b.runtime.create("a");
            a->add<Recorder>(&j, "a");
            GameObject* hidden = b.runtime.create("b");
            hidden->add<Recorder>(&j, "b");
            hidden->set_active(false);
            b.runtime.create("c")->add<Recorder>(&j, "c");
            j.push_back("built");
        });
    });
    t->scenes().load("s");
    t.frames(1);  // the load takes effect at the end of this frame
    EXPECT_EQ(j, (std::vector<std::string>{"built", "a:awake", "a:enable", "c:awake", "c:enable"}));
    j.clear();
    t.frames(1);
    // Starts first, then physics, updates and late updates, each pass in scene order.
    std::vector<std::string> first4(j.begin(), j.begin() + 2);
    EXPECT_EQ(first4, (std::vector<std::string>{"a:start", "c:start"}));
    EXPECT_EQ(j.back(), "c:late");
    EXPECT_TRUE(only(j, "b").empty());
}

TEST(Lifecycle, FirstActivationWakesInactiveObjectAndStartsBeforeItsFirstUpdate) {
    std::vector<std::string> j;  // outlives the runtime, whose teardown still writes to it
    test::TestRuntime t;
    GameObject* o = t->create("o");
    o->set_active(false);
    o->add<Recorder>(&j, "o");
    t.frames(3);
    EXPECT_TRUE(j.empty());

    // Activated from another behaviour's update: start runs in the same frame, after that
    // step, and before the object's own first update.
    struct Activator : Behaviour {
        GameObject* target;
        bool go = false;
        explicit Activator(GameObject* g) : target(g) {}
        void update() override {
            if (go && !target->active_self()) target->set_active(true);
        }
    };
    auto* act = t->create("act")->add<Activator>(o);
    t.frames(1);
    act->go = true;
    t.frames(1);
    ASSERT_GE(j.size(), 3u);
    EXPECT_EQ(j[0], "o:awake");
    EXPECT_EQ(j[1], "o:enable");
    EXPECT_EQ(j[2], "o:start");
    EXPECT_EQ(std::count(j.begin(), j.end(), "o:start"), 1);
    // Deactivate / reactivate: no second awake or start.
    o->set_active(false);
    o->set_active(true);
    t.frames(1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "o:awake"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "o:start"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "o:disable"), 1);
    EXPECT_EQ(std::count(j.begin(), j.end(), "o:enable"), 2);
}

TEST(Lifecycle, BehaviourEnabledApartFromItsObject) {
    std::vector<std::string> j;  // outlives the runtime, whose teardown still writes to it
    test::TestRuntime t;
    GameObject* o = t->create("o");
    auto* r = o->add<Recorder>(&j, "o");
    t.frames(1);
    j.clear();
    r->set_enabled(false);
    t.frames(2);
    EXPECT_TRUE(only(j, "o:update").empty());
    r->set_enabled(true);
    t.frames(1);
    EXPECT_EQ(only(j, "o:update").size(), 1u);
    EXPECT_EQ(j.front(), "o:disable");
}

TEST(Lifecycle, DestroyTakesEffectAtEndOfFrameWithSubtree) {
    std::vector<std::string> j;  // outlives the runtime, whose teardown still writes to it
    test::TestRuntime t;
    GameObject* p = t->create("p");
    p->add<Recorder>(&j, "p");
    t->create("kid", p)->add<Recorder>(&j, "k");
    t.frames(1);
    t->destroy(p);
    EXPECT_NE(t->find("kid"), nullptr);  // still there until the frame ends
    j.clear();
    t.frames(1);
    EXPECT_EQ(t->find("p"), nullptr);
    EXPECT_EQ(t->find("kid"), nullptr);
    EXPECT_EQ(only(j, "p:destroy").size(), 1u);
    EXPECT_EQ(only(j, "k:destroy").size(), 1u);
    j.clear();
    t.frames(1);
    EXPECT_TRUE(j.empty());
}

TEST(Lifecycle, PhysicsStepsFollowGameTimeAndStopWhilePaused) {
    std::vector<std::string> j;  // outlives the runtime, whose teardown still writes to it
    test::TestRuntime t;
    t->create("o")->add<Recorder>(&j, "o");
    t.frames(1);
    j.clear();
    t.frames(60);  // one second: 50 steps of 0.02
    EXPECT_EQ(only(j, "o:fixed").size(), 50u);
    j.clear();
    t->set_time_scale(0);
    t.frames(60);
    EXPECT_TRUE(only(j, "o:fixed").empty());
    EXPECT_EQ(only(j, "o:update").size(), 60u);
    j.clear();
    t->set_time_scale(1);
    t.frames(1, 0.1);  // a long frame catches up with several steps
    EXPECT_EQ(only(j, "o:fixed").size(), 5u);
}

TEST(Lifecycle, QuitRunsQuitStepsThenEndsTheLoop) {
    std::vector<std::string> j;  // outlives the runtime, whose teardown still writes to it
    test::TestRuntime t;
    t->create("o")->add<Recorder>(&j, "o");
    t.frames(1);
    t->quit();
    t.frames(1);
    EXPECT_TRUE(t->quitting());
    EXPECT_EQ(only(j, "o:quit").size(), 1u);
    j.clear();
    t.frames(5);
    EXPECT_TRUE(j.empty());
}

// Each per-frame step goes only to the behaviours whose class has it, yet in scene order
// with the rest; one with only a late update gets it from the frame of its first update.
struct Note : Behaviour {
    std::vector<std::string>* journal = nullptr;
    void note(const char* step) { journal->push_back(object().name + ":" + step); }
};
struct FixedOnly : Note {
    void fixed_update() override { note("fixed"); }
};
struct LateOnly : Note {
    void late_update() override { note("late"); }
};
struct Updates : Note {
    void update() override { note("update"); }
};
struct UpdatesByItsBase : Updates {};
struct Spawner : Note {
    void update() override {
        note("update");
        if (object().runtime().time().frame_count == 2)
            object().runtime().create("late2")->add<LateOnly>()->journal = journal;
    }
};

TEST(Lifecycle, EachStepReachesTheBehavioursThatDefineIt) {
    std::vector<std::string> j;
    test::TestRuntime t;
    t->create("fixed")->add<FixedOnly>()->journal = &j;
    t->create("late")->add<LateOnly>()->journal = &j;
    t->create("plain")->add<Behaviour>();
    t->create("base")->add<UpdatesByItsBase>()->journal = &j;
    t->create("spawner")->add<Spawner>()->journal = &j;
    t->frame(0.02);
    EXPECT_EQ(
        j, (std::vector<std::string>{"fixed:fixed", "base:update", "spawner:update", "late:late"}));
    j.clear();
    t->frame(0.02);  // late2 is made during this frame's updates: nothing for it yet
    EXPECT_EQ(
        j, (std::vector<std::string>{"fixed:fixed", "base:update", "spawner:update", "late:late"}));
    j.clear();
    t->frame(0.02);
    EXPECT_EQ(j, (std::vector<std::string>{"fixed:fixed", "base:update", "spawner:update",
                                           "late:late", "late2:late"}));
    // Switched off and destroyed ones drop out at once, the rest keep their order.
    t->find("late")->set_active(false);
    t->destroy(t->find("base"));
    j.clear();
    t->frame(0.02);
    EXPECT_EQ(j, (std::vector<std::string>{"fixed:fixed", "base:update", "spawner:update",
                                           "late2:late"}));
    j.clear();
    t->find("spawner")->get<Spawner>()->set_enabled(false);
    t->frame(0.02);
    EXPECT_EQ(j, (std::vector<std::string>{"fixed:fixed", "late2:late"}));
}

TEST(Lifecycle, FindsActiveObjectsByNameAndTag) {
    test::TestRuntime t;
    GameObject* a = t->create("coin");
    a->tag = "Coin";
    GameObject* b = t->create("coin2");
    b->tag = "Coin";
    GameObject* off = t->create("coin3");
    off->tag = "Coin";
    off->set_active(false);
    EXPECT_EQ(t->find("coin2"), b);
    EXPECT_EQ(t->find("coin3"), nullptr);
    EXPECT_EQ(t->find_with_tag("Coin"), a);
    EXPECT_EQ(t->find_all_with_tag("Coin").size(), 2u);
    GameObject* child = t->create("door", a);
    t->create("handle", child);
    EXPECT_EQ(a->child(0), child);
    EXPECT_EQ(a->child(1), nullptr);
    EXPECT_EQ(a->find_child("door/handle")->name, "handle");
}

TEST(Transform, WorldAndLocalAgree) {
    test::TestRuntime t;
    GameObject* p = t->create("p");
    p->local_position = {10, 0, 0};
    p->local_rotation = Quat::euler(0, 90, 0);
    GameObject* c = t->create("c", p);
    c->local_position = {0, 0, 1};
    Vec3 w = c->position();
    EXPECT_NEAR(w.x, 11, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    c->set_position({0, 5, 0});
    EXPECT_NEAR(c->position().y, 5, 1e-4);
    EXPECT_NEAR(c->position().x, 0, 1e-4);
    Vec3 e = Quat::euler(10, 20, 30).euler_angles();
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

// World values are kept between moves: after each kind of change, what an object reads
// must be what the chain of local values gives now, to the bit (the simulation depends on it).
TEST(Transform, KeptWorldValuesFollowEveryChange) {
    test::TestRuntime t;
    GameObject* root = t->create("root");
    GameObject* mid = t->create("mid", root);
    GameObject* leaf = t->create("leaf", mid);
    GameObject* other = t->create("other");
    root->local_position = {3, 1, -2};
    root->local_rotation = Quat::euler(0, 30, 0);
    mid->local_position = {0, 2, 5};
    mid->local_scale = {2, 2, 2};
    leaf->local_position = {1, 0, 0};
    leaf->local_rotation = Quat::euler(10, 0, 0);
    other->local_position = {-4, 0, 7};
    other->local_rotation = Quat::euler(0, -70, 0);

    auto fresh = [](const GameObject* o) {
        Mat4 m = Mat4::trs(o->local_position, o->local_rotation, o->local_scale);
        Quat q = o->local_rotation;
        Vec3 s = o->local_scale;
        for (const GameObject* p = o->parent(); p; p = p->parent()) {
            m = Mat4::trs(p->local_position, p->local_rotation, p->local_scale) * m;
            q = p->local_rotation * q;
            s = s.scaled(p->local_scale);
        }
        return std::tuple{m, q, s, Vec3{m.at(0, 3), m.at(1, 3), m.at(2, 3)}};
    };
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"root moves",
         [&] {
             root->local_position = {9, 0, 1};
         }},
        {"root turns",
         [&] {
             root->rotate({0, 45, 0});
         }},
        {"mid grows",
         [&] {
             mid->local_scale = {1, 3, 1};
         }},
        {"leaf placed in world",
         [&] {
             leaf->set_position({5, 5, 5});
         }},
        {"mid turned in world", [&] { mid->set_rotation(Quat::euler(0, 0, 20)); }},
        {"leaf moves to another parent", [&] { leaf->set_parent(other); }},
        {"mid moves to another parent, keeping its place", [&] { mid->set_parent(other, true); }},
        {"other turns", [&] { other->local_rotation = Quat::euler(5, 5, 5); }},
        {"leaf's grandparent changes",
         [&] {
             leaf->set_parent(mid);
             leaf->position();  // read once under the old grandparent
             mid->set_parent(root);
         }},
    };
    for (const auto& c : changes) {
        for (GameObject* o : {root, leaf, other}) o->position(), o->rotation(), o->lossy_scale();
        c.apply();
        for (GameObject* o : {root, leaf, other}) {
            auto [m, q, s, at] = fresh(o);
            EXPECT_EQ(o->world_matrix().m, m.m) << c.change << ": " << o->name;
            EXPECT_EQ(o->rotation(), q) << c.change << ": " << o->name;
            EXPECT_EQ(o->lossy_scale(), s) << c.change << ": " << o->name;
            if (o->parent()) {
                EXPECT_EQ(o->position(),
                          o->parent()->world_matrix().transform_point(o->local_position))
                    << c.change;
            }
            EXPECT_NEAR(distance(o->position(), at), 0, 1e-4f) << c.change << ": " << o->name;
        }
    }
    EXPECT_EQ(leaf->parent()->parent(), root);
}

}  // namespace
}  // namespace fl
