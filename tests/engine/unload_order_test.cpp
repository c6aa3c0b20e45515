/*
 * Checks the order of steps when objects end through a scene load, an explicit destroy or the end
 * of the runtime. Recorders append each step to a Journal, which is then compared with a full
 * expected list, so a missing, extra or swapped step fails. The last suite adds objects in the
 * middle of an unload, to see that they do not slip into the next scene.
 */
#include <gtest/gtest.h>

#include "support/step_journal.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

using test::Journal;
using test::StepRecorder;
using test::steps_of;

// a (b (c)), d and the survivor s (s1): built by scene "x".
void build_tree(Runtime& r, Journal& j) {
    GameObject* a = r.create("a");
    a->add<StepRecorder>(&j, "a");
    GameObject* b = r.create("b", a);
    b->add<StepRecorder>(&j, "b");
    r.create("c", b)->add<StepRecorder>(&j, "c");
    r.create("d")->add<StepRecorder>(&j, "d");
    GameObject* s = r.create("s");
    s->add<StepRecorder>(&j, "s");
    s->dont_destroy_on_load();
    // Not marked itself, s1 survives through its parent, so the unload list names neither s nor
    // s1.
    r.create("s1", s)->add<StepRecorder>(&j, "s1");
}

enum class Ending { Unload, Destroy, Teardown };

struct EndingCase {
    const char* name;
    Ending ending;
    Journal expected;  // disable and destroy steps, in order
    friend void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }
};

class TreeEnding : public ::testing::TestWithParam<EndingCase> {};

// The whole tree is disabled (children before parents) before any destroy step runs, so
// no destroy step sees a child still enabled; at teardown the survivors go the same way.
TEST_P(TreeEnding, DisablesEveryObjectBeforeAnyDestroyChildrenFirst) {
    const EndingCase& c = GetParam();
    Journal j;  // outlives the runtime: teardown still writes to it
    // Held by pointer so that the teardown case can end the runtime inside the test and still read
    // the journal.
    auto t = std::make_unique<test::TestRuntime>();
    (*t).load("x", [&j](Runtime& r) { build_tree(r, j); });
    t->frames(2);
    // Drops what the build and first frames recorded, leaving only steps of the ending.
    j.clear();
    switch (c.ending) {
        case Ending::Unload:
            (*t).load("y", [](Runtime&) {});
            break;
        // Destroying a takes b and c along. Both requests fall before the same frame, and d is
        // expected to be disabled before c is destroyed, so they must be handled as one batch.
        case Ending::Destroy:
            (*t)->destroy((*t)->find("a"));
            (*t)->destroy((*t)->find("d"));
            t->frames(1);
            break;
        case Ending::Teardown:
            t.reset();
            break;
    }
    EXPECT_EQ(steps_of(j, {"disable", "destroy"}), c.expected);
}

// Two full passes in the same order: up the branch from c through b to a, then the separate root
// d.
const Journal kSceneTree = {"c:disable", "b:disable", "a:disable", "d:disable",
                            "c:destroy", "b:destroy", "a:destroy", "d:destroy"};

INSTANTIATE_TEST_SUITE_P(Runtime, TreeEnding,
                         ::testing::Values(EndingCase{"unload", Ending::Unload, kSceneTree},
                                           EndingCase{"destroy", Ending::Destroy, kSceneTree},
                                           EndingCase{"teardown",
                                                      Ending::Teardown,
                                                      {"c:disable", "b:disable", "a:disable",
                                                       "d:disable", "s1:disable", "s:disable",
                                                       "c:destroy", "b:destroy", "a:destroy",
                                                       "d:destroy", "s1:destroy", "s:destroy"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// What publishes itself in a static field and clears it when destroyed.
struct Published : Behaviour {
    static Published* instance;
    Journal* journal;
    explicit Published(Journal* j) : journal(j) {}
    void awake() override { instance = this; }
    void on_application_quit() override { journal->push_back("quit"); }
    void on_disable() override { journal->push_back("disable"); }
    // Clears the field only if it still points here, so a later instance would not be lost.
    void on_destroy() override {
        journal->push_back("destroy");
        if (instance == this) instance = nullptr;
    }
};
Published* Published::instance = nullptr;

TEST(Teardown, QuitStepAtTheQuitFrameThenDisableAndDestroyLeaveNoStaleInstance) {
    Journal j;
    auto t = std::make_unique<test::TestRuntime>();
    GameObject* keeper = (*t)->create("keeper");
    keeper->dont_destroy_on_load();
    keeper->add<Published>(&j);
    (*t)->create("inactive")->set_active(false);
    t->frames(1);
    (*t)->quit();
    // The quit step runs in this frame but destroys nothing, so the instance is still published
    // until the runtime is reset.
    t->frames(1);
    EXPECT_EQ(j, (Journal{"quit"}));
    EXPECT_NE(Published::instance, nullptr);
    t.reset();
    // Teardown after a quit must not run the quit step a second time.
    EXPECT_EQ(j, (Journal{"quit", "disable", "destroy"}));
    EXPECT_EQ(Published::instance, nullptr);
}

struct LateCase {
    const char* name;
    bool from_destroy;  // else from the disable step
    Journal expected;
    friend void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }
};

class CreatedDuringUnload : public ::testing::TestWithParam<LateCase> {};

// An object made by a step of the unload belongs to the scene being unloaded.
TEST_P(CreatedDuringUnload, GoesWithTheUnloadedScene) {
    const LateCase& c = GetParam();
    Journal j;
    test::TestRuntime t;
    t.load("x", [&j, &c](Runtime& r) {
        auto* rec = r.create("maker")->add<StepRecorder>(&j, "maker");
        auto make = [&r, &j] { r.create("late")->add<StepRecorder>(&j, "late"); };
        (c.from_destroy ? rec->when_destroyed : rec->when_disabled) = make;
    });
    t.frames(1);
    j.clear();
    t.load("y", [&j](Runtime& r) { r.create("next")->add<StepRecorder>(&j, "next"); });
    t.frames(2);
    // Checked two frames into "y", so an object carried over from the unload would show up here.
    for (auto& o : t->objects()) EXPECT_NE(o->name, "late");
    EXPECT_EQ(steps_of(j, {"awake", "enable", "disable", "destroy"}), c.expected);
    EXPECT_NE(t->find("next"), nullptr);
}

// Made in the disable step, late wakes between maker's disable and destroy; made in the destroy
// step, it wakes after both. Either way it gets its own disable and destroy after maker's, and all
// of that comes before next wakes.
INSTANTIATE_TEST_SUITE_P(
    Runtime, CreatedDuringUnload,
    ::testing::Values(LateCase{"in_destroy_step",
                               true,
                               {"maker:disable", "maker:destroy", "late:awake", "late:enable",
                                "late:disable", "late:destroy", "next:awake", "next:enable"}},
                      LateCase{"in_disable_step",
                               false,
                               {"maker:disable", "late:awake", "late:enable", "maker:destroy",
                                "late:disable", "late:destroy", "next:awake", "next:enable"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fl
