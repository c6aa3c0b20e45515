/*
 * Shows a note and hides it after kSeconds of unscaled time; another show() restarts that time.
 */
#include "scenes/press_message.hpp"

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"

namespace fl {

void PressMessage::show(const std::string& text) {
    if (note == nullptr) return;
    note->text = text;
    note->object().set_active(true);
    hide_at_ = runtime().time().unscaled_time + kSeconds;
}

void PressMessage::link_unopened(const std::string& text) {
    if (runtime().app().failed_links() != link_failures_) show(text);
    link_failures_ = runtime().app().failed_links();
}

void PressMessage::update() {
    // Taken every frame, so link_unopened() sees a difference only for links that failed since the
    // last update.
    link_failures_ = runtime().app().failed_links();
    if (hide_at_ >= 0 && runtime().time().unscaled_time >= hide_at_) {
        hide_at_ = -1;
        if (note != nullptr) note->object().set_active(false);
    }
}

}  // namespace fl
