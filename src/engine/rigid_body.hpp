#pragma once
// A simulated body made of the colliders on its object and below it. Kinematic bodies are
// moved by their object's transform and push dynamic ones; making a moving body kinematic
// stops it where it is.
#include <memory>

#include "engine/behaviour.hpp"
#include "engine/math.hpp"

class btRigidBody;

namespace fl {

class RigidBody : public Behaviour {
  public:
    ~RigidBody() override;

    // Settings read when the body enters the world (mass also when colliders change).
    float mass = 1.0f;
    bool use_gravity = true;
    float linear_damping = 0.0f;
    float angular_damping = 0.05f;

    bool is_kinematic() const { return kinematic_; }
    void set_kinematic(bool on);

    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 v);
    void add_force(Vec3 f);

    // The Bullet body while in the world (for the vehicle package), else null.
    btRigidBody* bullet() const { return body_; }
    // Expires when that Bullet body leaves the world and is freed; whatever keeps the body
    // across steps watches it (a new body, even at the same address, has a new one).
    std::weak_ptr<const void> bullet_life() const { return body_life_; }

    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld;
    bool kinematic_ = false;
    btRigidBody* body_ = nullptr;  // owned by the physics world
    std::shared_ptr<const void> body_life_;
    Vec3 pending_velocity_{};  // set before the body entered the world
};

}  // namespace fl
