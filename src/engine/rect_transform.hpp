#pragma once
// Layout of a UI element inside its parent's rectangle (canvas units, origin bottom-left).
#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // x, y: bottom-left corner
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class Canvas;

class RectTransform : public Behaviour {
  public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{};
    Vec2 size_delta{100, 100};

    // Sets anchors to stretch over the whole parent, with no margins.
    void stretch() {
        anchor_min = {0, 0};
        anchor_max = {1, 1};
        size_delta = {0, 0};
        anchored_position = {0, 0};
    }
    // Rectangle in the canvas's units.
    Rect rect_in_canvas() const;
    // Rectangle in screen pixels (origin bottom-left).
    Rect screen_rect() const;
    Canvas* canvas() const;
};

}  // namespace fl
