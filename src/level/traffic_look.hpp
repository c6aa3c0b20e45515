#pragma once
// Gives the town's traffic cars a body to look at: the traffic package makes them as bare
// moving boxes under its object, and this dresses each new one in a car of some colour.
#include <cstddef>

#include "engine/behaviour.hpp"

namespace fl {

class TrafficLook : public Behaviour {
  public:
    void update() override;

  private:
    std::size_t dressed_ = 0;  // children seen so far
};

}  // namespace fl
