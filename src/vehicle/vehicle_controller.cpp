/*
 * Joins a game object's rigid body to a raycast car and decides who drives it. Each fixed update
 * first makes sure there is a car for the current chassis, then takes input from the autopilot or
 * the player's controls, or empty input while those controls are hidden, and hands it to the car.
 * Enabled controllers also register in a list that other code can walk.
 */
#include "vehicle/vehicle_controller.hpp"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "engine/box_collider.hpp"
#include "engine/collider.hpp"
#include "engine/game_object.hpp"
#include "engine/physics_world.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"

namespace fl {

namespace {
btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
// Holds plain pointers, so a controller takes itself out both when disabled and when destroyed.
std::vector<VehicleController*> g_active;
}  // namespace

VehicleController::~VehicleController() {
    std::erase(g_active, this);
}

const std::vector<VehicleController*>& VehicleController::active() {
    return g_active;
}

void VehicleController::on_enable() {
    if (std::find(g_active.begin(), g_active.end(), this) == g_active.end())
        g_active.push_back(this);
}

VehicleController* VehicleController::make_taxi(GameObject& object, const RaycastCarTuning& t) {
    auto* box = object.add<BoxCollider>();
    // Bullet's box is given by half extents and the collider by full size, so 0.9 becomes 1.8.
    box->size = {t.body_half_extents.x() * 2, t.body_half_extents.y() * 2,
                 t.body_half_extents.z() * 2};
    box->center = {0, t.body_lift, 0};
    auto* body = object.add<RigidBody>();
    body->mass = t.mass;
    body->angular_damping = 0.1f;
    auto* vc = object.add<VehicleController>();
    // The car copies the tuning when it is built, so a later change to this field does not reach a
    // car that already exists.
    vc->tuning = t;
    return vc;
}

bool VehicleController::ensure_car() {
    // The body leaves the world when it is switched off alone; a new one is a new chassis.
    if (car_ && !car_->chassis_alive()) car_.reset();
    auto* rb = object().get<RigidBody>();
    if (!rb) return false;
    // The Bullet body may not exist yet; pending physics work is flushed to give it a chance. If
    // there is still none, this step is skipped and the next one tries again.
    if (!rb->bullet()) runtime().physics().flush_pending();
    btRigidBody* chassis = rb->bullet();
    if (!chassis) return false;
    if (!car_) {
        PhysicsWorld& world = runtime().physics();
        // The life token lets the car notice when this chassis goes, which is what the check at
        // the top of this method looks for.
        car_ = std::make_unique<RaycastCar>(world.bullet(), *chassis, tuning, rb->bullet_life());
        car_->set_extra_ground([&world](const btVector3& a, const btVector3& b) {
            return world.cast_ground_steps({a.x(), a.y(), a.z()}, {b.x(), b.y(), b.z()});
        });
    }
    return true;
}

float VehicleController::speed() const {
    // Without a live car, the rigid body's velocity along the object's forward axis gives the same
    // signed speed.
    if (car_ && car_->chassis_alive()) return car_->forward_speed();
    auto* rb = object().get<RigidBody>();
    return rb ? rb->velocity().dot(object().forward()) : 0.0f;
}

bool VehicleController::wheel_pose(int wheel, Vec3& position, Quat& rotation) const {
    if (!car_ || wheel < 0 || wheel > 3) return false;
    const btTransform t = car_->wheel_transform(wheel);
    position = {t.getOrigin().x(), t.getOrigin().y(), t.getOrigin().z()};
    const btQuaternion q = t.getRotation();
    rotation = {q.x(), q.y(), q.z(), q.w()};
    return true;
}

void VehicleController::use_autopilot(std::shared_ptr<const RoadNetwork> roads,
                                      const Autopilot::Settings& settings) {
    roads_ = std::move(roads);
    Autopilot::Settings s = settings;
    // The car's own geometry overrides the caller's settings, so the autopilot plans with the
    // steering limits the car really has. The values are copied now, so set the tuning before this
    // call.
    s.wheelbase = tuning.wheelbase();
    s.max_steer = tuning.max_steer;
    s.steer_falloff = tuning.steer_falloff;
    autopilot_ = roads_ ? std::make_unique<Autopilot>(*roads_, s) : nullptr;
    autopilot_on_ = autopilot_ != nullptr;
}

bool VehicleController::drive_to(Vec3 target) {
    if (!autopilot_) return false;
    // Set before the result is known, so the flag stays on even when this returns false.
    autopilot_on_ = true;
    return autopilot_->drive_to(state(), bt(target));
}

bool VehicleController::follow_route(const Route& route) {
    if (!autopilot_) return false;
    autopilot_on_ = true;
    return autopilot_->follow(route);
}

void VehicleController::take_over() {
    autopilot_on_ = false;
    if (autopilot_) autopilot_->stop();
}

Autopilot::Status VehicleController::autopilot_status() const {
    return autopilot_ ? autopilot_->status() : Autopilot::Status::Idle;
}

Autopilot::VehicleState VehicleController::state() const {
    return {bt(object().position()), bt(object().forward()), speed()};
}

// Needs autopilot_ to be set. Infinity means nothing to slow down for.
float VehicleController::gap_ahead() const {
    // Look along the route (round the bend, not into the kerb) for other vehicles;
    // scenery is kept away by the lanes themselves.
    const Vec3 fwd = object().forward();
    // Starts at the front bumper, so the gap is measured from the nose and not from the car's
    // centre.
    const Vec3 from = object().position() + fwd * tuning.body_half_extents.z() + Vec3{0, 0.4f, 0};
    Vec3 dir = fwd;
    if (const auto& path = autopilot_->route().path(); !path.empty()) {
        const auto near = path.project(bt(from));
        // Aims at a point 10 units further along the route than the nose. Height is dropped to
        // keep the ray level, and an aim point within one unit, as at the route's end, gives no
        // useful direction, so the car's heading is used.
        const btVector3 aim = path.point_at(near.s + 10.0f);
        Vec3 to{aim.x() - from.x, 0, aim.z() - from.z};
        if (to.length() > 1.0f) dir = to.normalized();
    }
    constexpr float kLook = 40.0f;
    auto hit =
        runtime().physics().raycast(from, dir, kLook, kDefaultRaycastLayers, false, &object());
    // Only the nearest hit is looked at: one without a rigid body counts as clear road, even with
    // a vehicle behind it.
    if (!hit || !hit->collider->attached_rigid_body())
        return std::numeric_limits<float>::infinity();
    return hit->distance;
}

void VehicleController::fixed_update() {
    if (!ensure_car()) return;
    const float dt = runtime().time().fixed_delta_time;
    if (autopilot_driving()) {
        input_ = autopilot_->update(state(), gap_ahead(), dt);
    } else if (controls_root && !controls_root->active_in_hierarchy()) {
        // Letting go here keeps a finger or wheel held at the moment of hiding from still steering
        // when the controls return.
        controls_.release();
        input_ = {};
    } else {
        const auto& app = runtime().app();
        input_ = controls_.read(runtime().input(),
                                Vec2(float(app.screen_width()), float(app.screen_height())), dt);
    }
    car_->set_control(input_);
}

void VehicleController::on_disable() {
    // Destroying the car takes its action out of the physics world. After enabling, the next fixed
    // update builds a new one with its wheels straight.
    car_.reset();
    std::erase(g_active, this);
}

}  // namespace fl
