#pragma once

#include "vehicle/control_scheme.hpp"

namespace fl {

// Left and right buttons at the bottom left, pedals at the bottom right. Steering eases
// towards full lock while a button is held, as a thumb cannot give half a turn.
class TouchButtonScheme : public ControlScheme {
  public:
    static constexpr float kSteerRate = 3.0f;   // lock per second while held
    static constexpr float kReturnRate = 5.0f;  // back to straight when released

    ControlSchemeKind kind() const override { return ControlSchemeKind::TouchButtons; }
    ControlInput update(const std::vector<ControlTouch>& touches, Vec3 gravity, float dt) override;
    std::vector<ControlWidget> layout() const override;
    void reset() override { steer_ = 0.0f, last_ = {}; }

    Rect left_rect() const { return {40, 40, 150, 150}; }
    Rect right_rect() const { return {220, 40, 150, 150}; }

  private:
    float steer_ = 0.0f;
    ControlInput last_;
    bool left_ = false, right_ = false;
};

}  // namespace fl
