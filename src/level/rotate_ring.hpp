#pragma once
#include "engine/behaviour.hpp"

namespace fl {

// Spins a ring about its own z axis by a fixed step per frame (so also while paused).
class Rotate_Ring : public Behaviour {
  public:
    void update() override;
};

}  // namespace fl
