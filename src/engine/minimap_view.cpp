#include "engine/minimap_view.hpp"

#include <cmath>

namespace fl {

Vec2 MinimapView::to_map(Vec2 world) const {
    const Vec2 d{world.x - centre.x, world.y - centre.y};
    // Heading up: turn the world by minus the heading about the taxi.
    const float c = std::cos(heading), s = std::sin(heading);
    const float right = d.x * c - d.y * s;
    const float ahead = d.x * s + d.y * c;
    const float k = radius > 0 ? 1.0f / radius : 0.0f;
    return {right * k, ahead * k};
}

}  // namespace fl
