#pragma once
// An arrow floating over the player taxi that points the way to the active drop-off zone while
// the player drives: along the planned route when there is one, else straight at the zone.
#include "engine/behaviour.hpp"
#include "engine/handle.hpp"

namespace fl {

class GameObject;

class DropGuide : public Behaviour {
  public:
    GameObject* arrow = nullptr;  // the drawn arrow (a child); hidden when there is nothing to show
    float height = 3.2f;

    void late_update() override;

  private:
    Handle<GameObject> zone_;  // found again once switched off or destroyed
};

}  // namespace fl
