#pragma once
#include "engine/behaviour.hpp"

namespace fl {

// Spins a decoration about its own x axis by a fixed step per frame (so also while paused).
class rotate : public Behaviour {
  public:
    void update() override;
};

}  // namespace fl
