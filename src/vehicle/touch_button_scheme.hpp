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

    // The pair moves across as one, the left arrow staying on the left.
    Rect left_rect() const { return left_handed() ? place(kOuter) : kInner; }
    Rect right_rect() const { return left_handed() ? place(kInner) : kOuter; }

  private:
    static constexpr Rect kInner{40, 40, 150, 150};
    static constexpr Rect kOuter{220, 40, 150, 150};
    static bool left_handed();

    float steer_ = 0.0f;
    ControlInput last_;
    bool left_ = false, right_ = false;
};

}  // namespace fl
