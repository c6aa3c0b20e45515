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
    float follow_rate = 6.0f;    // 1/s; higher follows more tightly
    float clear_radius = 0.35f;  // the lens keeps this far from walls, poles and cars
    float ease_out_rate = 6.0f;  // m/s back out once nothing is in the way

    void start() override;
    void late_update() override;

    // A short shudder (a crash): eases out over `seconds`, `amplitude` metres at first.
    void shake(float seconds, float amplitude);
    bool shaking() const { return shake_left_ > 0; }
    // Pulled in towards the taxi because something stood in the way.
    bool pulled_in() const { return pulled_; }

  private:
    void place(float blend);
    void keep_in_view(float dt);

    float shake_left_ = 0;
    float shake_length_ = 0;
    float shake_amplitude_ = 0;
    float shake_phase_ = 0;
    Vec3 shake_offset_;
    Vec3 follow_;       // where the camera rides when nothing is in the way
    float reach_ = -1;  // metres from the taxi the camera may be; < 0: as far as it likes
    bool pulled_ = false;
};

}  // namespace fl
