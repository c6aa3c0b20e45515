#pragma once

#include "vehicle/control_scheme.hpp"

namespace fl {

// An on-screen wheel turned by dragging a finger around its centre, with pedals. The
// wheel turns half a turn each way and springs back when let go.
class SteeringWheelScheme : public ControlScheme {
  public:
    static constexpr float kMaxTurn = 180.0f;     // degrees for full lock
    static constexpr float kReturnRate = 420.0f;  // degrees per second when released

    ControlSchemeKind kind() const override { return ControlSchemeKind::SteeringWheel; }
    ControlInput update(const std::vector<ControlTouch>& touches, Vec3 gravity, float dt) override;
    std::vector<ControlWidget> layout() const override;
    void reset() override;

    Rect wheel_rect() const { return place({40, 40, 260, 260}); }
    float turn() const { return turn_; }

  private:
    int grab_id_ = -1;
    bool grabbed_ = false;
    float grab_angle_ = 0.0f;  // finger angle last step, degrees counter-clockwise
    float turn_ = 0.0f;
    ControlInput last_;
};

}  // namespace fl
