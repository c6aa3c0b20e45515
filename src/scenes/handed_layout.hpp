#pragma once
// Mirrors a canvas's driving-screen elements across the screen while the left-handed layout
// is in effect, so the corner map and the badges move with the controls. It works when the
// choice changes, not each frame.
#include <vector>

#include "engine/behaviour.hpp"

namespace fl {

class RectTransform;
class Runtime;

class HandedLayout : public Behaviour {
  public:
    std::vector<RectTransform*> elements;  // placed for the right hand as authored

    void start() override { follow(); }
    // Brings every layout of the running scenes to the hand in effect.
    static void follow_all(Runtime& rt);

  private:
    void follow();
    bool mirrored_ = false;
};

}  // namespace fl
