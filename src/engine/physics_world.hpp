#pragma once
// The runtime's seam to the physics engine. The runtime steps it every physics step and tells
// it when objects leave the scene; the colliders and bodies themselves live in components.
#include <memory>

namespace fl {

class Runtime;
class GameObject;

class PhysicsWorld {
  public:
    explicit PhysicsWorld(Runtime& rt);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Advances the simulation by dt and delivers the trigger entries it found.
    void step(float dt);
    // An object was deactivated (its colliders leave the world) or activated again.
    void on_active_changed(GameObject& object, bool active);
    void on_destroyed(GameObject& object);

  private:
    Runtime& runtime_;
};

}  // namespace fl
