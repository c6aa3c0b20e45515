#pragma once
#include <string>

#include "engine/graphic.hpp"

namespace fl {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
  public:
    Text() { raycast_target = false; }
    explicit Text(std::string t, int size = 28) : text(std::move(t)), font_size(size) {
        raycast_target = false;
    }
    std::string text;
    int font_size = 28;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool best_fit = false;  // shrink to fit the rectangle
    int best_fit_min = 10;
    bool bold = false;
    // A text the player must read in full: it may be set smaller to fit, never cut short.
    bool keep_whole = false;
};

}  // namespace fl
