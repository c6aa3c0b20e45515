#include "scenes/dormant_solids.hpp"

#include <algorithm>
#include <cmath>

#include "engine/collider.hpp"
#include "engine/game_object.hpp"
#include "level/level_manager.hpp"

namespace fl {

int DormantSolids::cell_of(float v) const {
    // Truncation from far below any city: a floor without the library call.
    constexpr float kBelow = 1.0e5f;
    return int((v + kBelow) / cell);
}

void DormantSolids::add(Collider* collider) {
    if (!collider) return;
    const GameObject& o = collider->object();
    const Vec3 p = o.position(), s = o.lossy_scale() * 0.5f;
    // The footprint of the prop's unit shape as turned, on the ground.
    const Quat q = o.rotation();
    const Vec3 ax = q * Vec3{s.x, 0, 0}, az = q * Vec3{0, 0, s.z}, ay = q * Vec3{0, s.y, 0};
    const float hx = std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x);
    const float hz = std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z);
    entries_.push_back(
        {collider, cell_of(p.x - hx), cell_of(p.z - hz), cell_of(p.x + hx), cell_of(p.z + hz)});
    collider->set_enabled(false);
    at_x_ = at_z_ = INT_MIN;  // look again at the next step
}

void DormantSolids::fixed_update() {
    GameObject* car = target;
    if (!car && LevelManager::instance) car = LevelManager::instance->player;
    if (!car) return;
    const Vec3 p = car->position();
    const int x = cell_of(p.x), z = cell_of(p.z);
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
