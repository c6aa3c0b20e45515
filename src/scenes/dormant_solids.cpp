#include "scenes/dormant_solids.hpp"

#include <algorithm>
#include <cmath>

#include "engine/collider.hpp"
#include "engine/game_object.hpp"
#include "level/level_manager.hpp"

namespace fl {

void DormantSolids::add(Collider* collider) {
    if (!collider) return;
    const GameObject& o = collider->object();
    const Vec3 p = o.position(), s = o.lossy_scale();
    // Half the diagonal of the prop's scale bounds it, however it is turned.
    const float r = 0.5f * std::sqrt(s.x * s.x + s.z * s.z) + 1.0f;
    auto at = [&](float v) { return int(std::floor(v / cell)); };
    entries_.push_back({collider, at(p.x - r), at(p.z - r), at(p.x + r), at(p.z + r)});
    collider->set_enabled(false);
    at_x_ = at_z_ = INT_MIN;  // look again at the next step
}

void DormantSolids::fixed_update() {
    GameObject* car = target;
    if (!car && LevelManager::instance) car = LevelManager::instance->player;
    if (!car) return;
    const Vec3 p = car->position();
    const int x = int(std::floor(p.x / cell)), z = int(std::floor(p.z / cell));
    if (x == at_x_ && z == at_z_) return;
    at_x_ = x, at_z_ = z;
    for (Entry& e : entries_) {
        const bool near = x >= e.x0 - 1 && x <= e.x1 + 1 && z >= e.z0 - 1 && z <= e.z1 + 1;
        if (near == e.awake || !e.collider) continue;
        e.awake = near;
        awake_ += near ? 1 : -1;
        e.collider->set_enabled(near);
    }
}

}  // namespace fl
