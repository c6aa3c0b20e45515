#pragma once
// The mission script on the player taxi: shows the fare's text, sets the level's scene up,
// runs the pick-up scene and, at the drop-off zone, the drop-off tableau and completion.
#include <vector>

#include "engine/behaviour.hpp"

namespace fl {

class GameObject;

class Player : public Behaviour {
  public:
    std::vector<GameObject*> carBoards;  // declared, never read

    // Roof boards in the level are set by the taxi's set-up; kept for the scene's buttons.
    void UpdateBoard() {}

    void start() override;
    void on_trigger_enter(Collider& other) override;

    // The drop-off zone reached (what a "DROP" trigger entry does).
    void reach_drop_zone(GameObject& zone);

  private:
    Routine tarncam();
    Routine levelfinsh();
};

}  // namespace fl
