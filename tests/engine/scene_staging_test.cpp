#include <gtest/gtest.h>

#include "support/step_journal.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

using test::Journal;
using test::StepRecorder;

// A survivor from the first scene, and a scene "staged" that builds a child under it.
struct StagingTest : ::testing::Test {
    Journal j;
    test::TestRuntime t;
    GameObject* keeper = nullptr;

    void SetUp() override {
        t.load("first", [this](Runtime& r) {
            keeper = r.create("keeper");
            keeper->dont_destroy_on_load();
        });
        t->scenes().register_scene("staged", [this](SceneBuild& b) {
            b.step([this, &r = b.runtime] {
                r.create("guest", keeper)->add<StepRecorder>(&j, "guest");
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
};

TEST_F(StagingTest, PlainLoadDiscardingAStagedChildOfASurvivorUnhooksIt) {
    auto l = held_load();
    ASSERT_EQ(keeper->child_count(), 1u);
    t->scenes().load("plain");
    t.frames(1);
    ASSERT_EQ(keeper->child_count(), 0u);
    keeper->set_active(false);  // walks the children
    keeper->set_active(true);
    t.frames(1);
    EXPECT_NE(t->find("plain_root"), nullptr);
    EXPECT_TRUE(j.empty());  // never activated, so no steps
}

}  // namespace
}  // namespace fl
