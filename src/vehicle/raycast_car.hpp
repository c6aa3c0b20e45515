#pragma once

#include "vehicle/control_input.hpp"

#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <LinearMath/btTransform.h>

#include <functional>
#include <memory>
#include <optional>

class btBoxShape;
class btCompoundShape;
class btDynamicsWorld;
class btRigidBody;

namespace fl {

// Handling of a car on Bullet's raycast vehicle. Chassis frame: +z forward, +x right,
// +y up, origin at the centre of mass. Defaults make a city taxi: about 1.4 t, 0-50 km/h
// in about 5 s, top speed 70 km/h, firm brakes, steering that tightens at low speed.
struct RaycastCarTuning {
    float mass = 1400.0f;
    btVector3 body_half_extents{0.9f, 0.5f, 2.25f};
    float body_lift = 0.35f;  // body box centre above the centre of mass
    float wheel_radius = 0.34f;
    float wheel_width = 0.22f;
    float track_half = 0.78f;  // wheel centre from the car's centre line
    float front_axle = 1.35f;
    float rear_axle = -1.30f;
    float suspension_rest = 0.30f;
    float suspension_stiffness = 22.0f;  // per unit mass, per wheel
    float damping_compression = 2.0f;
    float damping_relaxation = 2.6f;
    float friction_slip = 1.8f;
    float handbrake_slip = 0.7f;  // rear grip while the handbrake is held
    float roll_influence = 0.08f;
    float engine_force = 5200.0f;  // newtons at the rear axle
    float reverse_force = 3000.0f;
    float top_speed = 19.4f;  // m/s (70 km/h)
    float reverse_top_speed = 5.0f;
    float brake_decel = 8.5f;     // m/s^2 at full brake
    float coast_decel = 0.6f;     // rolling resistance with no pedal
    float max_steer = 0.6f;       // radians at a standstill
    float steer_falloff = 14.0f;  // m/s at which the lock halves
    float steer_rate = 2.5f;      // radians per second the wheels turn

    float wheelbase() const { return front_axle - rear_axle; }
};

// The chassis is a rigid body the caller owns (the engine's rigid-body component, or a
// test's own); this adds the wheels and the driving. While the chassis is kinematic the
// wheels do nothing, so making it kinematic stops the car where it is. When the chassis may
// go first, pass what expires with it: from then on the car does nothing and reads still.
class RaycastCar : public btActionInterface {
  public:
    RaycastCar(btDynamicsWorld& world, btRigidBody& chassis, const RaycastCarTuning& tuning = {},
               std::weak_ptr<const void> chassis_life = {});
    ~RaycastCar() override;
    RaycastCar(const RaycastCar&) = delete;
    RaycastCar& operator=(const RaycastCar&) = delete;

    // Collision shape of a chassis built to `tuning`, for callers making their own body.
    struct BodyShape {
        explicit BodyShape(const RaycastCarTuning& tuning);
        ~BodyShape();
        std::unique_ptr<btBoxShape> box;
        std::unique_ptr<btCompoundShape> compound;
    };

    // Ground the wheel rays feel beside the physics world's (kerbs): how far along a
    // downward ray (0..1) it meets it, or nullopt.
    using ExtraGround = std::function<std::optional<float>(const btVector3&, const btVector3&)>;
    void set_extra_ground(ExtraGround ground);

    // Takes effect at the next physics step; non-finite fields are ignored.
    void set_control(const ControlInput& input) { control_ = input.sanitized(control_); }
    const ControlInput& control() const { return control_; }

    const RaycastCarTuning& tuning() const { return tuning_; }
    btRigidBody& chassis() const { return *chassis_; }
    bool chassis_alive() const { return !watch_chassis_ || !chassis_life_.expired(); }
    // Signed speed along the car's forward axis, m/s.
    float forward_speed() const;
    // Wheel lock available at this speed, radians; steer 1 asks for all of it.
    float max_steer_angle(float speed) const;
    float steer_angle() const { return steer_angle_; }
    int wheels_on_ground() const;
    btTransform wheel_transform(int wheel) const;  // 0 FL, 1 FR, 2 RL, 3 RR

    // btActionInterface: run by the dynamics world once per simulation step.
    void updateAction(btCollisionWorld* world, btScalar dt) override;
    void debugDraw(btIDebugDraw*) override {}

  private:
    class Raycaster;
    void apply_control(float dt);

    btDynamicsWorld* world_;
    btRigidBody* chassis_;
    std::weak_ptr<const void> chassis_life_;
    bool watch_chassis_ = false;
    RaycastCarTuning tuning_;
    std::unique_ptr<Raycaster> raycaster_;
    btRaycastVehicle::btVehicleTuning bt_tuning_;
    std::unique_ptr<btRaycastVehicle> vehicle_;
    ControlInput control_;
    float steer_angle_ = 0.0f;
};

}  // namespace fl
