#include "engine/physics_world.hpp"

namespace fl {

PhysicsWorld::PhysicsWorld(Runtime& rt) : runtime_(rt) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) {}
void PhysicsWorld::on_active_changed(GameObject&, bool) {}
void PhysicsWorld::on_destroyed(GameObject&) {}

}  // namespace fl
