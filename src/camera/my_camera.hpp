#pragma once
// The orbit camera: circles its target, turns while the player drags, zooms with the wheel,
// drifts when left alone, glides to a tapped taxi and fades an obstacle in its way.
#include <cstdint>

#include "camera/cam_rotation.hpp"
#include "camera/rays.hpp"
#include "engine/behaviour.hpp"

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
    GameObject* faded_obstacle() const { return obstacle; }

  private:
    void run(everyFrameOptions when);
    // Objects are held across frames by pointer and id, and looked up before use.
    bool alive(const GameObject* o, std::uint64_t id) const;
    void let_go_of_dead_target();
    void fade();
    static bool fadeable(const GameObject& o);
    static void set_opaque(GameObject& o);

    GameObject* hit = nullptr;
    std::uint64_t hit_id_ = 0;
    GameObject* obstacle = nullptr;
    std::uint64_t obstacle_id_ = 0;
    const GameObject* target_seen_ = nullptr;
    std::uint64_t target_id_ = 0;
    std::uint64_t skipped_id_ = 0;  // the last obstacle refused, so it is logged once
};

}  // namespace fl
