#pragma once
// A scene's say over the event log: switches it on or off and makes sure the file exists.
#include "engine/behaviour.hpp"

namespace fl {

class LogSettings : public Behaviour {
  public:
    bool isActive = true;

    void awake() override;
};

}  // namespace fl
