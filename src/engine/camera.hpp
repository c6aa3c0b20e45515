#pragma once
#include "engine/behaviour.hpp"
#include "engine/color.hpp"

namespace fl {

// Every enabled camera draws, lowest depth first.
class Camera : public Behaviour {
  public:
    float depth = 0;
    float field_of_view = 60;
    float near_clip = 0.3f;
    float far_clip = 1000;
    bool clear_color_buffer = true;  // false: draws over the cameras below it
    Color background = Color::rgb(150, 190, 230);
};

}  // namespace fl
