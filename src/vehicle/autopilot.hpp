#pragma once

#include "roads/road_network.hpp"
#include "roads/route.hpp"
#include "vehicle/control_input.hpp"

#include <limits>

namespace fl {

// Drives a car along a planned route the way a careful player would: the same control
// input as the on-screen controls, keeping to its lane, slowing for bends, for the car
// ahead and for the target, and stopping there.
//
//   Autopilot pilot(roads);
//   pilot.drive_to(state, target);             // plans; false if unreachable
//   each physics step: car.set_control(pilot.update(state, gap_ahead, dt));
//   pilot.status() == Autopilot::Status::Arrived
class Autopilot {
  public:
    enum class Status {
        Idle,  // no target: holds the brake
        Driving,
        Arrived,      // stopped at the target's lane point; holds the brake
        Unreachable,  // no road leads there: stopped, waiting for another target
    };
    struct Settings {
        float cruise_speed = 15.0f;  // m/s, below the roads' limits where they are faster
        float lateral_accel = 3.0f;  // m/s^2 allowed in bends
        float comfort_decel = 3.5f;  // m/s^2 planned braking
        float arrive_radius = 1.5f;  // stop this close to the target's lane point
        float follow_gap = 6.0f;     // metres kept to an obstacle ahead when stopped
        float stuck_time = 2.0f;     // pushing without moving this long: back off
        float back_off_time = 1.5f;
        float replan_distance = 12.0f;  // this far off the route: plan again
        // The car's steering, as in RaycastCarTuning.
        float wheelbase = 2.65f;
        float max_steer = 0.6f;
        float steer_falloff = 14.0f;
    };
    struct VehicleState {
        btVector3 position{0, 0, 0};
        btVector3 forward{0, 0, 1};
        float speed = 0.0f;  // signed, along forward
    };

    explicit Autopilot(const RoadNetwork& roads) : Autopilot(roads, Settings{}) {}
    Autopilot(const RoadNetwork& roads, const Settings& settings);

    // Plans from where the car is to the lane point nearest `target`. Returns false (and
    // status Unreachable) when no route exists.
    bool drive_to(const VehicleState& car, const btVector3& target);
    // Drives a route planned by someone else (the player's guidance) to its end.
    bool follow(const Route& route);
    void stop();

    // One control step. `gap_ahead`: free distance in front of the car (metres), from a
    // ray cast or the traffic; infinity when nothing is there.
    ControlInput update(const VehicleState& car,
                        float gap_ahead = std::numeric_limits<float>::infinity(), float dt = 0.02f);

    Status status() const { return status_; }
    const Route& route() const { return route_; }
    // Backing away from something it ran into (then it plans again from there).
    bool backing_off() const { return backing_ > 0.0f; }
    // Metres of route left, and the speed the pilot is aiming for now.
    float remaining() const { return route_.length() - progress_; }
    float target_speed() const { return target_speed_; }
    const Settings& settings() const { return settings_; }
    btVector3 target() const { return target_; }

  private:
    float speed_limit_ahead(float speed) const;
    ControlInput hold() const;

    const RoadNetwork* roads_;
    Settings settings_;
    Route route_;
    Status status_ = Status::Idle;
    btVector3 target_{0, 0, 0};
    float progress_ = 0.0f;
    float target_speed_ = 0.0f;
    float stuck_ = 0.0f;    // seconds asking to move without moving
    float backing_ = 0.0f;  // seconds of backing off left
    float back_steer_ = 0.0f;
};

}  // namespace fl
