/*
 * Drives the orbit and the tap cast from whichever engine step each of them is set to, and fades
 * an obstacle that the camera faces. A repeating check casts a ray forward and records what it
 * met; fade() then shifts the obstacle's property a little on each late update. The two share the
 * hit and obstacle handles, so the slow check picks the aim and the per-frame fade does the
 * moving.
 */
#include "camera/my_camera.hpp"

#include "engine/mesh_renderer.hpp"
#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"

namespace fl {

// A raw pointer cannot tell that its object is gone, so target_ holds a handle on the same object.
// A pointer that differs from target_seen_ counts as newly set and gets a fresh handle; an
// unchanged one whose handle reads null is cleared before Move can use it.
void MyCamera::let_go_of_dead_target() {
    GameObject* t = Rotation.targetObject;
    if (t != target_seen_) {
        // Set since the last step (by the scene or a tap): it is live now.
        target_seen_ = t;
        target_ = t;
        return;
    }
    if (t && !target_) {
        Rotation.targetObject = nullptr;
        target_seen_ = nullptr;
    }
}

void MyCamera::start() {
    invoke_repeating("check", kFirstCheck, RaysCaster.refreshrate, [this] { check(); });
    Rotation.Start(object());
    target_seen_ = Rotation.targetObject;
    target_ = Rotation.targetObject;
}

void MyCamera::run(everyFrameOptions when) {
    if (Rotation.Frame == when) {
        let_go_of_dead_target();
        Rotation.Move(object());
    }
    // Runs after Move, so when both share a step a tapped target is first followed on the next
    // one.
    if (RaysCaster.Frame == when) RaysCaster.Update(object());
}

void MyCamera::update() {
    run(everyFrameOptions::EveryFrame);
}

void MyCamera::late_update() {
    fade();
    run(everyFrameOptions::AfterFrame);
}

void MyCamera::fixed_update() {
    run(everyFrameOptions::PhysicsStep);
}

bool MyCamera::fadeable(const GameObject& o) {
    auto* r = o.get<MeshRenderer>();
    return r && r->shared_material() && r->shared_material()->has_float(kFadeProperty);
}

void MyCamera::set_opaque(GameObject& o) {
    if (auto* r = o.get<MeshRenderer>()) r->material().set_float(kFadeProperty, 1);
}

void MyCamera::check() {
    GameObject& self = object();
    GameObject* h = RaysCaster.castray(runtime().physics(), self.position(), self.forward());
    // Stored even on a miss or a plain object: fade() compares it with the obstacle to know when
    // to turn that opaque again.
    hit = h;
    if (!h || h->tag != kObstacleTag) return;
    if (!fadeable(*h)) {
        if (skipped_id_ != h->id())
            runtime().log().warning("MyCamera: obstacle '" + h->name + "' has no renderer with a " +
                                    kFadeProperty + " material; it is not faded");
        skipped_id_ = h->id();
        return;
    }
    // A fade left halfway would leave the old obstacle see-through for good.
    if (GameObject* old = obstacle.get(); old && old != h) set_opaque(*old);
    obstacle = h;
}

void MyCamera::fade() {
    GameObject* o = obstacle.get();
    if (!o) {
        obstacle.reset();
        return;
    }
    auto* r = o->get<MeshRenderer>();
    if (!r) return;
    Material& m = r->material();
    const float current = m.get_float(kFadeProperty, 1);
    const float aim = hit.get() == o ? 0.0f : 1.0f;
    // At a frame time of 0.02 s, t is 0.04, so a value of 1 aiming at 0 becomes 0.96. The clamp
    // keeps a frame longer than half a second from overshooting the aim.
    float t = 2 * runtime().time().delta_time;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    m.set_float(kFadeProperty, current + (aim - current) * t);
}

}  // namespace fl
