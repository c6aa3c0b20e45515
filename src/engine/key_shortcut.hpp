#pragma once
// A key that presses a button the way a click on it would: only a button a press at its centre
// would reach (shown, interactable, not covered by another element) takes the key.
#include <cstdint>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/input.hpp"

namespace fl {

class Button;

class KeyShortcut : public Behaviour {
  public:
    Key key = Key::Return;

    // Buttons in order of preference; one key press clicks at most one of them, so a key that
    // both opens and closes a panel does not do both in one frame.
    void add(Button* button);
    // The objects of the buttons added, in order (a scene file writes them).
    const std::vector<std::uint64_t>& button_ids() const { return ids_; }
    // The button the key would press now, or null.
    Button* target() const;

    void update() override;

  private:
    // Held by object id: a button destroyed since is skipped, never touched.
    std::vector<std::uint64_t> ids_;
};

}  // namespace fl
