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
    // An open sky behind the scene (fog colour at the horizon, `zenith` overhead, the sun
    // along this light, clouds) in place of the cameras' plain background.
    bool sky = false;
    Color zenith = Color::rgb(64, 118, 200);
};

}  // namespace fl
