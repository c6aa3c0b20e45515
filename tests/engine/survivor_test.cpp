/*
 * Loads the same scene three times and checks that the first Manager outlives the loads in its old
 * place, whether it began at the root, under a scene object or under another survivor. The static
 * instance and counter are shared by all cases, so each case resets them before building its
 * runtime.
 */
#include <gtest/gtest.h>

#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct Manager : Behaviour {
    static Manager* instance;
    static int built;
    void awake() override {
        // Counted before the claim, so duplicates count too: three loads make 3.
        ++built;
        claim_singleton(instance, this);
    }
    void on_destroy() override {
        if (instance == this) instance = nullptr;
    }
};
Manager* Manager::instance = nullptr;
int Manager::built = 0;

enum class Under { Nothing, SceneObject, Survivor };

struct SurvivorCase {
    const char* name;
    Under under;
    bool moved;  // to the root, with a warning
    friend void PrintTo(const SurvivorCase& c, std::ostream* os) { *os << c.name; }
};

class MarkedToSurvive : public ::testing::TestWithParam<SurvivorCase> {};

// Whatever it hangs under, a singleton claimed in a scene outlives the next load once, and
// stands where it stood.
TEST_P(MarkedToSurvive, OutlivesTheNextLoadAndIsNotRebuilt) {
    const SurvivorCase& c = GetParam();
    Manager::instance = nullptr;
    Manager::built = 0;
    test::TestRuntime t;
    auto build = [&c](Runtime& r) {
        GameObject* p = nullptr;
        if (c.under != Under::Nothing) {
            p = r.create("holder");
            p->local_position = {10, 0, 0};
            p->local_scale = {2, 2, 2};
            // The holder is no singleton, so every load adds another survivor; hence only managers
            // are counted.
            if (c.under == Under::Survivor) p->dont_destroy_on_load();
        }
        GameObject* m = r.create("manager", p);
        m->local_position = {1, 2, 3};
        m->add<Manager>();
    };
    t.load("a", build);
    ASSERT_NE(Manager::instance, nullptr);
    GameObject* first = Manager::instance->game_object();
    // Under the holder, local (1, 2, 3) doubled from x = 10 stands at (12, 4, 6). A move to the
    // root must keep that and the scale of 2.
    Vec3 where = first->position();
    t.load("b", build);
    t.load("c", build);
    t.frames(1);
    ASSERT_NE(Manager::instance, nullptr);
    ASSERT_EQ(Manager::instance->game_object(), first);
    EXPECT_EQ(Manager::built, 3);  // the later copies destroyed themselves
    int managers = 0;
    for (auto& o : t->objects()) managers += o->name == "manager";
    EXPECT_EQ(managers, 1);
    // Only a surviving parent is kept. A scene object would take its child with it, so there the
    // manager is moved to the root.
    EXPECT_EQ(first->parent() == nullptr, c.under != Under::Survivor);
    EXPECT_NEAR(first->position().x, where.x, 1e-4);
    EXPECT_NEAR(first->position().y, where.y, 1e-4);
    EXPECT_NEAR(first->lossy_scale().x, c.under == Under::Nothing ? 1 : 2, 1e-4);
    EXPECT_EQ(t.logged("'manager' was moved from under 'holder' to the root"), c.moved);
    Manager::instance = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, MarkedToSurvive,
    ::testing::Values(SurvivorCase{"root", Under::Nothing, false},
                      SurvivorCase{"child_of_scene_object", Under::SceneObject, true},
                      SurvivorCase{"child_of_survivor", Under::Survivor, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fl
