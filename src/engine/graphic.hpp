#pragma once
#include "engine/behaviour.hpp"
#include "engine/color.hpp"

namespace fl {

// Something drawn on a canvas that can also catch the pointer.
class Graphic : public Behaviour {
  public:
    Color color = Color::white();
    bool raycast_target = true;
};

}  // namespace fl
