#pragma once
// An arrow floating over the player taxi that points at the active drop-off zone while the
// player drives, so the fare can be found in the streets.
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
