#pragma once

#include <memory>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/math.hpp"
#include "vehicle/autopilot.hpp"
#include "vehicle/driving_controls.hpp"
#include "vehicle/raycast_car.hpp"

namespace fl {

class GameObject;
class RoadNetwork;

// The taxi's driving: Bullet's raycast vehicle on the object's rigid body, fed each
// physics step by the player's on-screen controls (the scheme chosen through
// DrivingControls::select) or by the autopilot. Making the rigid body kinematic stops
// the taxi where it is; the wheels pick up again when it is made dynamic.
//
//   auto* taxi = VehicleController::make_taxi(*object);   // collider + body + this
//   taxi->controls_root = drive_canvas;  // touches count only while it is shown
//   taxi->use_autopilot(roads);          // the bot:
//   taxi->drive_to(drop_zone->position());
//   ... taxi->autopilot_status() == Autopilot::Status::Arrived
class VehicleController : public Behaviour {
  public:
    ~VehicleController() override;

    // Adds to `object` a box collider and a rigid body shaped by `tuning`, and this.
    static VehicleController* make_taxi(GameObject& object, const RaycastCarTuning& tuning = {});

    RaycastCarTuning tuning;              // read when the car is first driven
    int handling = -1;                    // the handling table's taxi `tuning` is from
    GameObject* controls_root = nullptr;  // the on-screen controls; hidden: no touch input

    // Hands the wheel to the autopilot on these roads (kept alive by the pointer).
    void use_autopilot(std::shared_ptr<const RoadNetwork> roads,
                       const Autopilot::Settings& settings = {});
    // Plans a route to the lane point nearest `target` and drives there. False when no
    // road leads there (the taxi then stops and the status says Unreachable).
    bool drive_to(Vec3 target);
    // Drives along a route planned elsewhere; false for an empty route.
    bool follow_route(const Route& route);
    // Gives the wheel back to the player.
    void take_over();
    bool autopilot_driving() const { return autopilot_ != nullptr && autopilot_on_; }
    Autopilot::Status autopilot_status() const;
    const Autopilot* autopilot() const { return autopilot_.get(); }

    DrivingControls& controls() { return controls_; }
    const ControlInput& last_input() const { return input_; }
    float speed() const;  // m/s along the taxi's nose, negative in reverse
    RaycastCar* car() const { return car_.get(); }
    // World pose of wheel 0 FL, 1 FR, 2 RL, 3 RR (for drawing).
    bool wheel_pose(int wheel, Vec3& position, Quat& rotation) const;

    // Vehicles enabled on active objects, of every runtime (traffic watches them).
    static const std::vector<VehicleController*>& active();

    void fixed_update() override;
    void on_enable() override;
    void on_disable() override;

  private:
    bool ensure_car();
    Autopilot::VehicleState state() const;
    float gap_ahead() const;

    DrivingControls controls_;
    std::unique_ptr<RaycastCar> car_;
    std::shared_ptr<const RoadNetwork> roads_;
    std::unique_ptr<Autopilot> autopilot_;
    bool autopilot_on_ = false;
    ControlInput input_;
};

}  // namespace fl
