#pragma once
#include <string>

#include "engine/graphic.hpp"

namespace fl {

// A UI image: a named sprite tinted by the colour, or a plain colour without one.
class Image : public Graphic {
  public:
    std::string sprite;
    float fill_amount = 1;    // 0..1, horizontal fill (progress bars)
    float corner_radius = 0;  // canvas units; rounded panels and buttons
};

}  // namespace fl
