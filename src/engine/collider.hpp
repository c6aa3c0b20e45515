#pragma once
// Base of the collision shapes an object carries. A collider on an object with a rigid
// body (or under one) is part of that body; any other collider is static and follows
// its object if the object is moved. Triggers report entry instead of colliding.
#include <memory>

#include "engine/behaviour.hpp"
#include "engine/math.hpp"

class btCollisionShape;

namespace fl {

class RigidBody;

class Collider : public Behaviour {
  public:
    ~Collider() override;

    bool is_trigger = false;
    Vec3 center{};  // offset in the object's own space

    // The nearest rigid body on this object or above it; null for a static collider.
    RigidBody* attached_rigid_body() const;
    // Whether the collider takes part in the simulation now (enabled on an active object).
    bool in_world() const { return in_world_; }

    // Settings and scale are read when the collider enters the world (at the physics step
    // after it was enabled); call this after changing them later.
    void rebuild();

    // The shape at the object's scale; built when the collider enters the world.
    virtual std::unique_ptr<btCollisionShape> make_shape(Vec3 scale) const = 0;

    void on_enable() override;
    void on_disable() override;

  private:
    friend class PhysicsWorld;
    bool in_world_ = false;
};

}  // namespace fl
