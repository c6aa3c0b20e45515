#pragma once
// The orbit camera: circles its target, turns while the player drags, zooms with the wheel,
// drifts when left alone, glides to a tapped taxi and fades an obstacle in its way.
#include <cstdint>

#include "camera/cam_rotation.hpp"
#include "camera/rays.hpp"
#include "engine/behaviour.hpp"
#include "engine/handle.hpp"

namespace fl {

class MyCamera : public Behaviour {
  public:
    CamRotation Rotation;
    Rays RaysCaster;

    static constexpr const char* kFadeProperty = "_Transparency";
    static constexpr const char* kObstacleTag = "obstacle";
    static constexpr double kFirstCheck = 1.0;

    void SetCanDrag(bool state) { Rotation.drag = state; }
    void check();

    void start() override;
    void update() override;
    void late_update() override;
    void fixed_update() override;
    void on_mouse_drag() override { Rotation.drag = true; }
    void on_mouse_up() override { Rotation.drag = false; }

    // The obstacle being faded, or null.
    GameObject* faded_obstacle() const { return obstacle.get(); }

  private:
    void run(everyFrameOptions when);
    void let_go_of_dead_target();
    void fade();
    static bool fadeable(const GameObject& o);
    static void set_opaque(GameObject& o);

    // Held across frames: each reads null once its object is gone.
    Handle<GameObject> hit;
    Handle<GameObject> obstacle;
    const GameObject* target_seen_ = nullptr;  // the target as last set, and a handle on it
    Handle<GameObject> target_;
    std::uint64_t skipped_id_ = 0;  // the last obstacle refused, so it is logged once
};

}  // namespace fl
