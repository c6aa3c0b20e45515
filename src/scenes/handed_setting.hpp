#pragma once
// The left-handed layout's switch in a settings panel. It keeps its own key, so the control
// scheme's key stays the scheme's alone, and applies the stored choice when its scene starts.
#include "engine/behaviour.hpp"

namespace fl {

class Button;

class HandedSetting : public Behaviour {
  public:
    static constexpr const char* kHandler = "lefthanded";
    Button* toggle_button = nullptr;  // its label says which hand is in effect

    void start() override;
    // The button's handler: the other hand, stored and in effect at once.
    void toggle();

  private:
    void show();
};

}  // namespace fl
