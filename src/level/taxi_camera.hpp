#pragma once
// The driving camera: rides behind and above the player taxi, easing after it.
#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

class TaxiCamera : public Behaviour {
  public:
    float distance = 9.5f;
    float height = 4.2f;
    float look_height = 1.2f;
    float follow_rate = 6.0f;  // 1/s; higher follows more tightly

    void start() override;
    void late_update() override;

    // A short shudder (a crash): eases out over `seconds`, `amplitude` metres at first.
    void shake(float seconds, float amplitude);
    bool shaking() const { return shake_left_ > 0; }

  private:
    void place(float blend);

    float shake_left_ = 0;
    float shake_length_ = 0;
    float shake_amplitude_ = 0;
    float shake_phase_ = 0;
    Vec3 shake_offset_;
};

}  // namespace fl
