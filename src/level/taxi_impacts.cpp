/*
 * Compares the taxi's velocity between physics steps to find crashes, and splits it into forward
 * and sideways parts to find slides. Both results depend on state kept from the previous step,
 * which is reset whenever the player is not driving.
 */
#include "level/taxi_impacts.hpp"

#include <cmath>

#include "engine/audio_source.hpp"
#include "engine/game_object.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "level/level_manager.hpp"
#include "level/route_guide.hpp"
#include "level/taxi_camera.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

void TaxiImpacts::fixed_update() {
    LevelManager* lm = LevelManager::instance;
    GameObject* taxi = lm ? lm->player : nullptr;
    const RouteGuide* guide = RouteGuide::instance;
    // Only while the player drives: the cut-scenes place the taxi where they like.
    const bool driving = taxi && guide && guide->active();
    RigidBody* body = driving ? taxi->get<RigidBody>() : nullptr;
    const float dt = runtime().time().fixed_delta_time;
    if (!body || body->is_kinematic() || dt <= 0) {
        // Forgetting the last velocity makes the next driven step only record one, so a speed
        // change across a cut-scene is not taken for a crash.
        tracking_ = false;
        if (sliding_ && screech) screech->stop();
        sliding_ = false;
        return;
    }
    const Vec3 v = body->velocity();
    since_crash_ += dt;
    if (tracking_) {
        const Vec3 dv = v - last_velocity_;
        const float before = last_velocity_.length();
        // With a step of 0.02 s, 70 m/s^2 means a change of more than 1.4 m/s in one step. Speed
        // must also fall, so a shove that makes the taxi faster does not count.
        if (dv.length() / dt > impact_decel && before > impact_min_speed && v.length() < before &&
            since_crash_ > crash_gap) {
            since_crash_ = 0;
            ++crashes_;
            if (crash) {
                // A hit at 4 m/s plays at 0.6, and full volume comes at 12 m/s.
                crash->volume = std::min(1.0f, 0.4f + before * 0.05f);
                crash->play();
            }
            if (camera) camera->shake(0.35f, std::min(0.5f, 0.08f + before * 0.02f));
        }
    }
    last_velocity_ = v;
    tracking_ = true;

    Vec3 fwd = taxi->forward();
    fwd.y = 0;
    fwd = fwd.length() > 1e-3f ? fwd.normalized() : Vec3::forward();
    // A quarter turn in the ground plane: forward (0, 0, 1) gives right (1, 0, 0).
    const Vec3 right{fwd.z, 0, -fwd.x};
    const float ahead = v.x * fwd.x + v.z * fwd.z;
    const float side = std::fabs(v.x * right.x + v.z * right.z);
    const auto* car = taxi->get<VehicleController>();
    const ControlInput in = car ? car->last_input() : ControlInput{};
    const bool locking = std::fabs(ahead) > hard_brake_speed && (in.brake > 0.8f || in.handbrake);
    const bool slide = side > slide_speed || locking;
    // Acts only on a change, so a long slide does not restart the sound at each step.
    if (slide != sliding_ && screech) {
        if (slide) {
            screech->play();
        } else {
            screech->stop();
        }
    }
    sliding_ = slide;
}

}  // namespace fl
