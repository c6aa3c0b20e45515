#pragma once
// The runtime's seam to the physics engine (Bullet). The runtime steps it every physics
// step and tells it when objects leave the scene; colliders and rigid bodies are
// components that enter the world while they are enabled on an active object.
//
// Trigger entry: when a collider starts to overlap a trigger (or a trigger a collider),
// every enabled behaviour on both objects gets on_trigger_enter(other collider) once; it
// comes again only after the two have separated, or after one of them left the world
// (deactivated) and came back. Static colliders and static triggers never meet each
// other: one side needs a rigid body, as in most engines.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math.hpp"

class btDiscreteDynamicsWorld;

namespace fl {

class Runtime;
class GameObject;
class Collider;
class RigidBody;
class GroundSteps;

// Layer 2 is left out of ray casts unless asked for ("ignore ray casts").
inline constexpr std::uint32_t kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
inline constexpr std::uint32_t kAllLayers = ~0u;

struct RaycastHit {
    GameObject* object = nullptr;  // the collider's object
    Collider* collider = nullptr;
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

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

    // Closest hit along the ray within max_distance (unlimited by default) on the layers
    // in layer_mask. Triggers are skipped unless hit_triggers; `ignore` skips an object
    // and everything below it (a car looking ahead past its own body).
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction,
                                      float max_distance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layer_mask = kDefaultRaycastLayers,
                                      bool hit_triggers = false,
                                      const GameObject* ignore = nullptr) const;

    // The first solid a sphere of `radius` meets when swept from origin along direction (a
    // camera keeping clear of walls). Triggers are skipped; `ignore` as for raycast. Compound
    // bodies report the body's first collider.
    std::optional<RaycastHit> sphere_cast(Vec3 origin, float radius, Vec3 direction,
                                          float max_distance,
                                          std::uint32_t layer_mask = kDefaultRaycastLayers,
                                          const GameObject* ignore = nullptr) const;

    // Ground steps (kerbs) stay outside the simulation: only wheel rays ask for them.
    void add_ground_steps(const GroundSteps& steps);
    void remove_ground_steps(const GroundSteps& steps);
    // How far along the downward ray from `from` to `to` (0..1) it meets the first step.
    std::optional<float> cast_ground_steps(Vec3 from, Vec3 to) const;

    // Which layers collide with which (all pairs by default). Ray casts use masks instead.
    void set_layers_collide(int a, int b, bool collide);
    bool layers_collide(int a, int b) const;

    void set_gravity(Vec3 g);
    // Counts, for tests and benchmarks.
    int body_count() const;
    int collision_object_count() const;

    // Colliders and bodies enabled since the last step enter the world at the next step
    // or query; this lets them in now.
    void flush_pending();

    // For the vehicle package: the Bullet world itself. Actions added to it run once per
    // simulation step.
    btDiscreteDynamicsWorld& bullet();

    // Called by the components.
    void add_collider(Collider& c);
    void remove_collider(Collider& c);
    void add_body(RigidBody& b);
    void remove_body(RigidBody& b);
    void refresh_body_kind(RigidBody& b);
    void forget_collider(Collider& c);  // from destructors
    void forget_body(RigidBody& b);

    // Called by objects: one whose pose some entry reads has moved (or is going away).
    void note_moved(GameObject& o);
    void forget_moved(GameObject& o);

  private:
    void enter_collider(Collider& c);
    void enter_body(RigidBody& b);
    struct Impl;
    Runtime& runtime_;
    std::unique_ptr<Impl> impl_;
    std::vector<const GroundSteps*> ground_steps_;
};

}  // namespace fl
