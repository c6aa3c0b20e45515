#pragma once
// Switches objects on from its own first frame, so that they wake only after the behaviours
// that start before it (a save manager's load) have run.
#include <vector>

#include "engine/behaviour.hpp"

namespace fl {

class ActivateOnStart : public Behaviour {
  public:
    std::vector<GameObject*> targets;  // authored inactive
    void start() override;
};

}  // namespace fl
