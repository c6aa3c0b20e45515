/*
 * Keeps vehicles' solid colliders switched off until this component is enabled, then turns them
 * back on. hold() fills the list that on_enable() works through and empties.
 */
#include "level/solid_when_driving.hpp"

#include "engine/collider.hpp"
#include "engine/game_object.hpp"

namespace fl {

void SolidWhenDriving::hold(GameObject* vehicle) {
    if (!vehicle || released_) return;  // once driving, solid at once
    vehicles_.emplace_back(vehicle);
    std::vector<Collider*> all;
    vehicle->get_all_in_children<Collider>(all);
    for (Collider* c : all) {
        // Triggers are neither switched off nor recorded.
        if (c->is_trigger) continue;
        c->set_enabled(false);
        held_.push_back(c);
    }
}

std::vector<GameObject*> SolidWhenDriving::vehicles() const {
    std::vector<GameObject*> out;
    for (const auto& v : vehicles_)
        if (GameObject* o = v.get()) out.push_back(o);
    return out;
}

void SolidWhenDriving::on_enable() {
    released_ = true;
    // Handles whose collider is gone are passed over.
    for (auto& c : held_)
        if (c) c->set_enabled(true);
    held_.clear();
    vehicles_.clear();
}

}  // namespace fl
