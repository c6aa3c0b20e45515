#pragma once
// What the taxi's tyres and body sound like while the player drives: a squeal while they
// slide or lock under hard braking, a crunch and a short camera shake on a hit harder than
// a nudge. Reads the taxi's rigid body each physics step; changes nothing of its motion.
#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

class AudioSource;
class TaxiCamera;

class TaxiImpacts : public Behaviour {
  public:
    AudioSource* screech = nullptr;  // looped while sliding
    AudioSource* crash = nullptr;
    TaxiCamera* camera = nullptr;
    float slide_speed = 2.5f;       // m/s sideways
    float hard_brake_speed = 8.0f;  // m/s forward with the brake or handbrake held hard
    float impact_decel = 70.0f;     // m/s^2, far beyond what the brakes can do
    float impact_min_speed = 3.0f;  // m/s before the hit
    float crash_gap = 0.6f;         // s between two crash sounds

    void fixed_update() override;

    int crashes() const { return crashes_; }
    bool sliding() const { return sliding_; }

  private:
    bool tracking_ = false;
    Vec3 last_velocity_;
    float since_crash_ = 1e9f;
    bool sliding_ = false;
    int crashes_ = 0;
};

}  // namespace fl
