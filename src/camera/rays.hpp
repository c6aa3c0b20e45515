#pragma once
// The camera's ray casts: the tap that picks a new target, and a general cast along a ray.
#include <cstdint>
#include <optional>
#include <string>

#include "camera/every_frame_options.hpp"
#include "engine/math.hpp"
#include "engine/physics_world.hpp"

namespace fl {

class GameObject;

class Rays {
  public:
    struct Ray {
        Vec3 origin;
        Vec3 direction;
    };

    std::string EventToSend;
    std::int32_t layer = 8;  // a layer number, not a mask
    std::string Tag = "Player";
    GameObject* hitted = nullptr;
    float refreshrate = 1;
    everyFrameOptions Frame = everyFrameOptions::PhysicsStep;

    static constexpr float kTapDistance = 100;

    // Unlimited cast on the default layers; keeps `hitted` on a miss.
    GameObject* castray(const PhysicsWorld& physics, Vec3 position, Vec3 direction);
    // A tap (a finger down, or "Fire1" pressed this frame) on a selectable object makes it
    // the target of the camera on `trans`.
    void Update(GameObject& trans);
    // Whether an object passes the tag and layer rule of a tap.
    bool qualifies(const GameObject& o) const;

  private:
    Ray ray;
    std::optional<RaycastHit> hit;
};

}  // namespace fl
