#include "engine/drag_area.hpp"

#include "engine/runtime.hpp"
#include "engine/ui_event_system.hpp"

namespace fl {

void DragArea::set(bool on) {
    dragging_ = on;
    if (on_drag) on_drag(on);
}

void DragArea::update() {
    const Input& in = runtime().input();
    bool down = in.mouse_button(0);
    Vec2 p = in.pointer();
    if (!in.touches().empty()) {
        const Touch& t = in.touches().front();
        down = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
        p = t.position;
    }
    // Only a press that lands on this rect, not on a control above it, starts a drag.
    if (down && !was_down_ && runtime().ui().hit(p) == game_object()) set(true);
    if (!down && dragging_) set(false);
    was_down_ = down;
}

void DragArea::on_disable() {
    if (dragging_) set(false);
    was_down_ = false;
}

}  // namespace fl
