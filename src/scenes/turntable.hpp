#pragma once
// Turns its object slowly about the vertical, so a display car shows every side.
#include "engine/behaviour.hpp"

namespace fl {

class Turntable : public Behaviour {
  public:
    float degrees_per_second = 12;
    void update() override;
};

}  // namespace fl
