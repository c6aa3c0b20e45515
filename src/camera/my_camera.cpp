#include "camera/my_camera.hpp"

#include "engine/mesh_renderer.hpp"
#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"

namespace fl {

bool MyCamera::alive(const GameObject* o, std::uint64_t id) const {
    if (!o) return false;
    for (const auto& p : runtime().objects())
        if (p.get() == o) return p->id() == id && !p->destroyed();
    return false;
}

void MyCamera::let_go_of_dead_target() {
    GameObject* t = Rotation.targetObject;
    if (t != target_seen_) {
        // Set since the last step (by the scene or a tap): it is live now.
        target_seen_ = t;
        target_id_ = t ? t->id() : 0;
        return;
    }
    if (t && !alive(t, target_id_)) {
        Rotation.targetObject = nullptr;
        target_seen_ = nullptr;
        target_id_ = 0;
    }
}

void MyCamera::start() {
    invoke_repeating("check", kFirstCheck, RaysCaster.refreshrate, [this] { check(); });
    Rotation.Start(object());
    target_seen_ = Rotation.targetObject;
    target_id_ = target_seen_ ? target_seen_->id() : 0;
}

void MyCamera::run(everyFrameOptions when) {
    if (Rotation.Frame == when) {
        let_go_of_dead_target();
        Rotation.Move(object());
    }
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
    hit = RaysCaster.castray(runtime().physics(), self.position(), self.forward());
    hit_id_ = hit ? hit->id() : 0;
    if (!hit || hit->tag != kObstacleTag) return;
    if (!fadeable(*hit)) {
        if (skipped_id_ != hit_id_)
            runtime().log().warning("MyCamera: obstacle '" + hit->name +
                                    "' has no renderer with a " + kFadeProperty +
                                    " material; it is not faded");
        skipped_id_ = hit_id_;
        return;
    }
    // A fade left halfway would leave the old obstacle see-through for good.
    if (obstacle && obstacle != hit && alive(obstacle, obstacle_id_)) set_opaque(*obstacle);
    obstacle = hit;
    obstacle_id_ = hit_id_;
}

void MyCamera::fade() {
    if (!obstacle) return;
    if (!alive(obstacle, obstacle_id_)) {
        obstacle = nullptr;
        obstacle_id_ = 0;
        return;
    }
    auto* r = obstacle->get<MeshRenderer>();
    if (!r) return;
    Material& m = r->material();
    const float current = m.get_float(kFadeProperty, 1);
    const bool blocking = hit == obstacle && hit_id_ == obstacle_id_;
    const float aim = blocking ? 0.0f : 1.0f;
    float t = 2 * runtime().time().delta_time;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    m.set_float(kFadeProperty, current + (aim - current) * t);
}

}  // namespace fl
