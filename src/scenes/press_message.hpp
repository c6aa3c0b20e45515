#pragma once
// A short note shown for a moment when a button is pressed that does nothing the player
// can see (a locked level, a mode still to come, a link that did not open). It listens on
// the button beside the button's own handlers and changes nothing of theirs.
#include <string>

#include "engine/behaviour.hpp"

namespace fl {

class Text;

class PressMessage : public Behaviour {
  public:
    static constexpr double kSeconds = 2.0;  // real time: the menu may be paused
    Text* note = nullptr;                    // on an object of its own, hidden until shown

    // A press's handlers: "show(text)" on every press, "link_unopened(text)" when the press
    // left a link unopened (after the button's own handlers).
    void show(const std::string& text);
    void link_unopened(const std::string& text);

    void update() override;

  private:
    double hide_at_ = -1;
    unsigned link_failures_ = 0;  // as of the last frame, so a press can tell what it did
};

}  // namespace fl
