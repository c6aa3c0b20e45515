#pragma once
// Lights the taxi's brake lamps while the driver brakes (or holds the handbrake) on the move.
#include "engine/behaviour.hpp"

namespace fl {

class GameObject;

class BrakeLights : public Behaviour {
  public:
    GameObject* lamps = nullptr;  // shown while braking

    void late_update() override;
};

}  // namespace fl
