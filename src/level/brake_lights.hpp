#pragma once
// Lights the taxi's brake lamps while the driver brakes (or holds the handbrake) on the move.
#include "engine/behaviour.hpp"
#include "vehicle/control_input.hpp"

namespace fl {

class GameObject;

class BrakeLights : public Behaviour {
  public:
    GameObject* lamps = nullptr;  // shown while braking

    // Whether the controls slow a car going at `speed` (m/s along its nose).
    static bool braking(const ControlInput& in, float speed);

    void late_update() override;
};

}  // namespace fl
