#pragma once
// The pick-up scenes' vehicles (the bus, cars parked by the fare) are solid only once the
// player drives: while a scene plays they pass through the waiting taxi without pushing it,
// and their scripted moves never meet anything. Sits on the driving controls, which come up
// when the pick-up is over; from their first showing the vehicles stay solid.
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/collider.hpp"
#include "engine/handle.hpp"

namespace fl {

class SolidWhenDriving : public Behaviour {
  public:
    // Switches off the colliders on `vehicle` and below, to come back with the controls.
    void hold(GameObject* vehicle);
    bool released() const { return released_; }
    // The vehicles handed to hold(), in order (what a scene file names).
    std::vector<GameObject*> vehicles() const;

    void on_enable() override;

  private:
    std::vector<Handle<Collider>> held_;
    std::vector<Handle<GameObject>> vehicles_;
    bool released_ = false;
};

}  // namespace fl
