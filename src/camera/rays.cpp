/*
 * Casts the camera's rays: castray serves the obstacle check of MyCamera, and Update turns a tap
 * into a new orbit target. Both write hitted, but on a miss Update clears it.
 */
#include "camera/rays.hpp"

#include "camera/my_camera.hpp"
#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "engine/ui_event_system.hpp"

namespace fl {

GameObject* Rays::castray(const PhysicsWorld& physics, Vec3 position, Vec3 direction) {
    auto h = physics.raycast(position, direction);
    if (!h) return nullptr;
    hitted = h->object;
    return hitted;
}

// With both fields set, both must match. Layer 0 with a tag tests the tag alone, and an empty tag
// with a nonzero layer tests the layer alone.
bool Rays::qualifies(const GameObject& o) const {
    if (layer == 0 && !Tag.empty() && o.tag == Tag) return true;
    if (Tag.empty() && layer != 0 && o.layer == layer) return true;
    return o.tag == Tag && o.layer == layer;
}

void Rays::Update(GameObject& trans) {
    Runtime& rt = trans.runtime();
    const Input& in = rt.input();
    if (in.touch_count() == 0 && !in.button_down("Fire1")) return;
    // The first finger takes precedence over the pointer.
    const Vec2 p = in.touch_count() > 0 ? in.touches().front().position : in.pointer();
    if (!rt.ui().screen_ray(p, ray.origin, ray.direction)) return;
    hit = rt.physics().raycast(ray.origin, ray.direction, kTapDistance);
    if (hit && hit->object && qualifies(*hit->object)) {
        // Tapping the current target again leaves Arrange as it is.
        if (auto* cam = trans.get<MyCamera>(); cam && cam->Rotation.targetObject != hit->object) {
            cam->Rotation.targetObject = hit->object;
            cam->Rotation.Arrange = true;
        }
    }
    hitted = hit ? hit->object : nullptr;
}

}  // namespace fl
