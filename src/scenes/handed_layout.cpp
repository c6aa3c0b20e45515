/*
 * Flips rect transforms left to right within their parents when a layout's side differs from the
 * hand in effect; a second flip restores the first.
 */
#include "scenes/handed_layout.hpp"

#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "vehicle/driving_controls.hpp"

namespace fl {

namespace {
// Anchors 0.75 to 1 become 0 to 0.25; the ends trade places so that min stays the smaller.
void mirror(RectTransform& r) {
    const float lo = r.anchor_min.x;
    r.anchor_min.x = 1 - r.anchor_max.x;
    r.anchor_max.x = 1 - lo;
    r.anchored_position.x = -r.anchored_position.x;
    r.pivot.x = 1 - r.pivot.x;
}
}  // namespace

void HandedLayout::follow() {
    if (mirrored_ == DrivingControls::left_handed()) return;
    mirrored_ = !mirrored_;
    for (RectTransform* r : elements)
        if (r) mirror(*r);
}

void HandedLayout::follow_all(Runtime& rt) {
    // Hidden ones too: they come back on the side in effect.
    for (HandedLayout* l : rt.find_components<HandedLayout>(true)) l->follow();
}

}  // namespace fl
