#pragma once
// Calls what the scene binds to a panel being shown and hidden. It sits on the panel, so
// the panel's activation is its own; a scene unload hides every panel still shown.
#include <functional>

#include "engine/behaviour.hpp"

namespace fl {

class PanelMoments : public Behaviour {
  public:
    std::function<void()> opened;
    std::function<void()> closed;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace fl
