#pragma once
// What a corner map shows, for the window to draw inside its object's rect: the streets, a
// route and a target around a centre, turned so that the heading points up. The game fills it;
// headless runs keep it and draw nothing.
#include <cstdint>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/color.hpp"
#include "engine/math.hpp"

namespace fl {

class MinimapView : public Behaviour {
  public:
    struct Street {
        std::vector<Vec2> points;  // world x/z
        float width = 7.0f;        // metres
    };

    // Set once per scene; `streets_version` grows when they change.
    std::vector<Street> streets;
    std::uint64_t streets_version = 0;

    std::vector<Vec2> route;  // world x/z, from the taxi on
    Vec2 centre;              // the taxi
    float heading = 0.0f;     // radians, clockwise from +z (world yaw)
    float radius = 160.0f;    // metres from the centre to the rect's edge
    bool has_target = false;
    Vec2 target;

    Color background = Color::rgb(18, 24, 38, 170);
    Color street_color = Color::rgb(150, 158, 175, 235);
    Color route_color = Color::rgb(60, 200, 255, 255);
    Color target_color = Color::rgb(255, 214, 70, 255);
    Color taxi_color = Color::rgb(255, 230, 40, 255);
    float corner_radius = 28.0f;  // canvas units

    // Map units (-1..1 across the rect, +y up the screen) of a world point.
    Vec2 to_map(Vec2 world) const;
};

}  // namespace fl
