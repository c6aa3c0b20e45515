#pragma once
#include "engine/behaviour.hpp"
#include "engine/color.hpp"

namespace fl {

// A directional light shining along the object's forward axis.
class Light : public Behaviour {
  public:
    Color color = Color::white();
    float intensity = 1;
    Color ambient = Color::rgb(110, 115, 130);
    bool shadows = true;
    float fog_density = 0.004f;
    Color fog_color = Color::rgb(170, 195, 220);
};

}  // namespace fl
