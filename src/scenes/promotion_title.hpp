#pragma once
// The title of a promoted game on its button, read from the links file when the button first
// shows, so an edit there reaches the menu as it reaches the addresses.
#include "engine/behaviour.hpp"

namespace fl {

class PromotionTitle : public Behaviour {
  public:
    // Entry `promotion` of the links file's promotions or, with `menu_button`, the game the
    // menu's own promotion button of that number shows. No such entry: the text stays.
    int promotion = -1;
    bool menu_button = false;

    void awake() override;
};

}  // namespace fl
