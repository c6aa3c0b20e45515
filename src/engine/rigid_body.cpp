/*
 * Forwards motion calls to the Bullet body while the component has one; without it, linear
 * velocity is kept in the component, and spin and force requests are dropped. Enabling and
 * disabling register the component with the physics world, which owns that body.
 */
#include "engine/rigid_body.hpp"

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>

#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"

namespace fl {

namespace {
btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 fl_vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
}  // namespace

RigidBody::~RigidBody() {
    // Also when only waiting to enter: the world must not keep a pointer to it.
    // A component never put on an object (a registry's prototype) was in no world.
    if (game_object()) runtime().physics().forget_body(*this);
}

void RigidBody::set_kinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    if (body_) runtime().physics().refresh_body_kind(*this);
}

Vec3 RigidBody::velocity() const {
    return body_ ? fl_vec(body_->getLinearVelocity()) : pending_velocity_;
}

void RigidBody::set_velocity(Vec3 v) {
    // One NaN or infinite component rejects the whole vector, leaving the earlier velocity in
    // place.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    if (!body_) {
        pending_velocity_ = v;
    } else if (!kinematic_) {
        body_->setLinearVelocity(bt(v));
        // Bullet stops simulating bodies that have come to rest, so the body must be woken for the
        // new velocity to show.
        body_->activate(true);
    }
}

Vec3 RigidBody::angular_velocity() const {
    // Spin has no pending value, so it reads as zero while there is no body.
    return body_ ? fl_vec(body_->getAngularVelocity()) : Vec3{};
}

void RigidBody::set_angular_velocity(Vec3 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return;
    if (body_ && !kinematic_) {
        body_->setAngularVelocity(bt(v));
        body_->activate(true);
    }
}

void RigidBody::add_force(Vec3 f) {
    if (!std::isfinite(f.x) || !std::isfinite(f.y) || !std::isfinite(f.z)) return;
    if (body_ && !kinematic_) {
        body_->applyCentralForce(bt(f));
        body_->activate(true);
    }
}

void RigidBody::on_enable() {
    runtime().physics().add_body(*this);
}
void RigidBody::on_disable() {
    runtime().physics().remove_body(*this);
}

}  // namespace fl
