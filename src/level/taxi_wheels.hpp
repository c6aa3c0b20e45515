#pragma once
// Puts the taxi's drawn wheels where the vehicle's wheels are, so they roll and steer.
#include <array>

#include "engine/behaviour.hpp"

namespace fl {

class GameObject;

class TaxiWheels : public Behaviour {
  public:
    // Front left, front right, rear left, rear right: children of the taxi, their axles on
    // their own x axes.
    std::array<GameObject*, 4> wheels{};

    void late_update() override;
};

}  // namespace fl
