#pragma once

#include "vehicle/control_scheme.hpp"

namespace fl {

// Steering by rolling the device like a wheel (right side down steers right), pedals on
// screen. A small dead zone keeps a hand's tremor from weaving the taxi.
class TiltScheme : public ControlScheme {
  public:
    static constexpr float kDeadZone = 3.0f;  // degrees
    static constexpr float kFullLock = 30.0f;
    static constexpr float kSmoothing = 0.08f;  // seconds

    ControlSchemeKind kind() const override { return ControlSchemeKind::Tilt; }
    ControlInput update(const std::vector<ControlTouch>& touches, Vec3 gravity, float dt) override;
    std::vector<ControlWidget> layout() const override;
    void reset() override { steer_ = 0.0f, last_ = {}; }

  private:
    float steer_ = 0.0f;
    ControlInput last_;
};

}  // namespace fl
