#pragma once
// Routes the pointer and touches to UI controls: the topmost raycast target under a press
// decides; a click is a press and a release over the same button. The renderer draws in the
// same order this hit-tests in.
#include <cstdint>
#include <vector>

#include "engine/button.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/rect_transform.hpp"
#include "engine/slider.hpp"

namespace fl {

class Runtime;
class Canvas;
class GameObject;

struct UiElement {
    GameObject* object;
    Canvas* canvas;
    Rect screen;  // pixels, origin bottom-left
    // The dimmed screen behind a modal panel: drawn as a plain veil, hit as the panel.
    bool backdrop = false;
};

class UiEventSystem {
  public:
    explicit UiEventSystem(Runtime& rt) : runtime_(rt) {}

    // Active UI elements with a rect, back to front: canvases by sorting order, then
    // hierarchy order.
    std::vector<UiElement> draw_order() const;
    // The topmost raycast target at a screen point (null if none).
    GameObject* hit(Vec2 screen_point) const;
    // Whether the UI takes the pointer at that point (so the game should not).
    bool over_ui(Vec2 screen_point) const { return hit(screen_point) != nullptr; }

    // Called by the runtime each frame, before the updates.
    void process();
    // The object whose collider the pointer pressed outside the UI (gets drag/up steps).
    GameObject* dragged_object() const { return drag_target_.get(); }
    // A world ray from the topmost enabled camera through a screen point.
    bool screen_ray(Vec2 screen_point, Vec3& origin, Vec3& direction) const;
    bool enabled = true;

    // Buttons pressed by the pointer so far (the window clicks on each).
    unsigned button_presses() const { return button_presses_; }

  private:
    unsigned button_presses_ = 0;
    void press(Vec2 p);
    void release(Vec2 p);
    GameObject* live_drag_target() const;

    Runtime& runtime_;
    // Held from press to release; any of them may be destroyed in between.
    Handle<Button> pressed_;
    Handle<Slider> dragging_;
    Handle<GameObject> drag_target_;
    bool was_down_ = false;
};

}  // namespace fl
