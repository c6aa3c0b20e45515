#pragma once
// Marks a UI panel as modal: while it is shown, the whole screen behind it is dimmed and
// every press outside it lands on the dimmed backdrop, so nothing beneath reacts.
#include "engine/behaviour.hpp"
#include "engine/color.hpp"

namespace fl {

class ModalPanel : public Behaviour {
  public:
    Color dim = Color::rgb(0, 0, 0, 140);
};

}  // namespace fl
