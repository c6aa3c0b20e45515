#pragma once
// Something the platform draws above the whole game (an ad, a consent form). It sees each
// frame's input before the game does; while it takes the input, the game sees none.
#include "engine/game_time.hpp"
#include "engine/input.hpp"

namespace fl {

class ScreenOverlay {
  public:
    virtual ~ScreenOverlay() = default;
    // Runs at the start of every frame, after the posted closures. Returns true when this
    // frame's input belongs to the overlay.
    virtual bool before_frame(Input& input, const GameTime& time) = 0;
};

}  // namespace fl
