#pragma once
// Plays the door sound of its object a set time after the object is switched on: the taxi's
// door objects come on as a passenger gets in or out, and their swing is authored with them.
#include "engine/behaviour.hpp"

namespace fl {

class DoorSound : public Behaviour {
  public:
    float delay = 0.0f;  // game seconds from being switched on to the sound (the latch)

    void on_enable() override;
    void update() override;

  private:
    float waited_ = 0.0f;
    bool due_ = false;
};

}  // namespace fl
