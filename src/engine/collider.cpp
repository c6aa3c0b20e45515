#include "engine/collider.hpp"

#include "engine/game_object.hpp"
#include "engine/physics_world.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"

namespace fl {

Collider::~Collider() {
    // Also when only waiting to enter: the world must not keep a pointer to it.
    // A component never put on an object (a registry's prototype) was in no world.
    if (game_object()) runtime().physics().forget_collider(*this);
}

RigidBody* Collider::attached_rigid_body() const {
    for (GameObject* o = game_object(); o; o = o->parent())
        if (auto* rb = o->get<RigidBody>()) return rb;
    return nullptr;
}

void Collider::rebuild() {
    PhysicsWorld& w = runtime().physics();
    w.remove_collider(*this);
    if (is_active_and_enabled()) w.add_collider(*this);
}

void Collider::on_enable() {
    runtime().physics().add_collider(*this);
}
void Collider::on_disable() {
    runtime().physics().remove_collider(*this);
}

}  // namespace fl
