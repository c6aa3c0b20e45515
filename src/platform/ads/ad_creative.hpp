#pragma once
// One promotion of the house network: what the player reads, the picture the renderer
// draws from simple shapes, and where a tap leads.
#include <string>
#include <vector>

#include "engine/color.hpp"

namespace fl {

struct PictureShape {
    enum class Kind { Rect, Circle } kind = Kind::Rect;
    // Fractions of the picture box, origin top-left: x, y, w, h for a rect (radius as a
    // fraction of its height); the centre x, y and radius r (of the box height) for a circle.
    float x = 0, y = 0, w = 0, h = 0, r = 0, radius = 0;
    Color color = Color::white();
};

struct AdCreative {
    std::string id;
    std::string headline;
    std::string body;
    std::string action = "PLAY NOW";
    std::string link;
    Color background = Color::rgb(30, 42, 68);
    Color accent = Color::rgb(255, 193, 37);
    Color ink = Color::white();
    std::vector<PictureShape> picture;
};

}  // namespace fl
