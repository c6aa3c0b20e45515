/*
 * Clicks a button when its key goes down. update() asks target() for the first listed button that
 * still lives and that a hit test at its centre reaches, so the list order decides between several
 * candidates.
 */
#include "engine/key_shortcut.hpp"

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/ui_event_system.hpp"

namespace fl {

namespace {

Button* live_button(Runtime& rt, std::uint64_t id) {
    for (auto& o : rt.objects())
        if (o->id() == id && !o->destroyed()) return o->get<Button>();
    return nullptr;
}

// Whether a press at the button's centre lands on it rather than on something above it.
bool reachable(Runtime& rt, Button& b) {
    if (!b.can_click()) return false;
    auto* rect = b.object().get<RectTransform>();
    if (!rect) return false;
    // The hit may be a label inside the button, so walk up to the nearest ancestor with a Button;
    // reaching a canvas first means no button was hit.
    for (GameObject* o = rt.ui().hit(rect->screen_rect().center()); o; o = o->parent()) {
        if (o->get<Button>()) return o->get<Button>() == &b;
        if (o->get<Canvas>()) break;
    }
    return false;
}

}  // namespace

void KeyShortcut::add(Button* button) {
    if (button) ids_.push_back(button->object().id());
}

Button* KeyShortcut::target() const {
    Runtime& rt = runtime();
    for (std::uint64_t id : ids_)
        if (Button* b = live_button(rt, id); b && reachable(rt, *b)) return b;
    return nullptr;
}

void KeyShortcut::update() {
    if (!runtime().ui().enabled || !runtime().input().key_down(key)) return;
    if (Button* b = target()) b->click();
}

}  // namespace fl
