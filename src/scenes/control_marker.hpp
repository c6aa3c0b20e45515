#pragma once
// The ring over the control scheme in use, in the settings panel: it starts over the stored
// scheme and follows the scheme buttons.
#include <vector>

#include "engine/behaviour.hpp"

namespace fl {

class ControlMarker : public Behaviour {
  public:
    std::vector<float> x_by_scheme;  // the ring's x for each scheme, by the scheme's number

    void awake() override;
    // The button's handler: over scheme `scheme`.
    void move(int scheme);
};

}  // namespace fl
