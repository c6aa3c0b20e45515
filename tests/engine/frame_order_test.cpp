#include <gtest/gtest.h>

#include "support/step_journal.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

using test::Journal;
using test::StepRecorder;

enum class Phase { Fixed, Update, DelayedCall, Late };

// Activates its target from one of its own steps, once asked to.
struct Activator : Behaviour {
    GameObject* target;
    Phase phase;
    bool go = false;
    Activator(GameObject* t, Phase p) : target(t), phase(p) {}
    void act(Phase now) {
        if (go && now == phase) target->set_active(true);
    }
    void fixed_update() override { act(Phase::Fixed); }
    void update() override {
        act(Phase::Update);
        if (go && phase == Phase::DelayedCall) {
            go = false;
            invoke("wake", 0, [this] { target->set_active(true); });  // due this frame
        }
    }
    void late_update() override { act(Phase::Late); }
};

struct ActivationCase {
    const char* name;
    Phase phase;
    Journal same_frame;  // the target's steps in the frame it was activated
    friend void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }
};

class ActivatedMidFrame : public ::testing::TestWithParam<ActivationCase> {};

// Whatever step activates it, an object's first update comes before its first late update.
TEST_P(ActivatedMidFrame, JoinsLateUpdatesFromTheFrameOfItsFirstUpdate) {
    const ActivationCase& c = GetParam();
    Journal j;
    test::TestRuntime t;
    GameObject* o = t->create("o");
    o->set_active(false);
    o->add<StepRecorder>(&j, "o");
    auto* act = t->create("act")->add<Activator>(o, c.phase);
    const double step = t->time().fixed_delta_time;  // one physics step a frame
    t.frames(2, step);
    act->go = true;
    t.frames(1, step);
    EXPECT_EQ(j, c.same_frame);
    j.clear();
    t.frames(1, step);
    EXPECT_EQ(j, (Journal{"o:update", "o:late"}));
}

INSTANTIATE_TEST_SUITE_P(
    Runtime, ActivatedMidFrame,
    ::testing::Values(
        ActivationCase{"in_fixed_update",
                       Phase::Fixed,
                       {"o:awake", "o:enable", "o:start", "o:update", "o:late"}},
        ActivationCase{"in_update", Phase::Update, {"o:awake", "o:enable", "o:start"}},
        ActivationCase{"in_delayed_call", Phase::DelayedCall, {"o:awake", "o:enable", "o:start"}},
        ActivationCase{"in_late_update", Phase::Late, {"o:awake", "o:enable", "o:start"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fl
