#pragma once
// Calls what the scene binds to a panel being shown and hidden. It sits on the panel, so
// the panel's activation is its own; a scene unload hides every panel still shown.
#include <functional>
#include <string>

#include "engine/behaviour.hpp"

namespace fl {

class PanelMoments : public Behaviour {
  public:
    std::function<void()> opened;
    std::function<void()> closed;
    // The handlers they call, by name, so a scene file can say so.
    std::string opened_handler;
    std::string closed_handler;

    void on_enable() override;
    void on_disable() override;
};

}  // namespace fl
