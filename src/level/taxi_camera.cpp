#include "level/taxi_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/collider.hpp"
#include "engine/game_object.hpp"
#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"
#include "level/level_manager.hpp"

namespace fl {

namespace {
constexpr float kTaxiHalfLength = 2.3f;
}  // namespace

void TaxiCamera::start() {
    place(1);
}

void TaxiCamera::shake(float seconds, float amplitude) {
    if (seconds <= 0) return;
    shake_left_ = shake_length_ = seconds;
    shake_amplitude_ = amplitude;
}

void TaxiCamera::late_update() {
    const float dt = runtime().time().delta_time;
    // The follow eases from where the camera would be without the shudder or a pull-in.
    object().set_position((pulled_ ? follow_ : object().position()) - shake_offset_);
    shake_offset_ = {};
    place(1 - std::exp(-follow_rate * dt));
    keep_in_view(dt);
    if (shake_left_ <= 0) return;
    shake_left_ = std::max(0.0f, shake_left_ - dt);
    shake_phase_ += dt;
    const float a = shake_amplitude_ * shake_left_ / shake_length_;
    shake_offset_ = Vec3{std::sin(shake_phase_ * 71.0f), std::sin(shake_phase_ * 53.0f + 1.3f),
                         std::sin(shake_phase_ * 61.0f + 2.1f) * 0.5f} *
                    a;
    object().set_position(object().position() + shake_offset_);
}

void TaxiCamera::keep_in_view(float dt) {
    LevelManager* lm = LevelManager::instance;
    GameObject* target = lm ? lm->player : nullptr;
    if (!target) return;
    follow_ = object().position();
    const Vec3 focus = target->position() + Vec3{0, look_height, 0};
    const Vec3 out = follow_ - focus;
    const float full = out.length();
    if (full < 0.5f) return;
    const Vec3 dir = out * (1.0f / full);
    // Swept from the taxi out to the lens: the first solid in between is where it must stop.
    const auto hit = runtime().physics().sphere_cast(focus, clear_radius, dir, full,
                                                     kDefaultRaycastLayers, target);
    float allowed = hit ? std::max(0.6f, hit->distance) : full;
    // A car waiting close behind the taxi sits under the lens and fills the foot of the
    // picture: come in over it. Only the picture needs this, so a run without one skips it.
    if (!runtime().headless() && distance > 0) {
        Vec3 back = -target->forward();
        back.y = 0;
        if (back.length() > 1e-3f) {
            back = back.normalized();
            const Vec3 from = target->position() + back * kTaxiHalfLength + Vec3{0, 0.3f, 0};
            const auto car = runtime().physics().raycast(from, back, distance,
                                                         kDefaultRaycastLayers, false, target);
            if (car && car->collider->attached_rigid_body())
                allowed = std::min(allowed, full * (car->distance + kTaxiHalfLength) / distance);
        }
    }
    if (reach_ < 0 || allowed < reach_) {
        reach_ = allowed;  // in at once: the taxi never goes out of sight
    } else {
        reach_ = std::min(allowed, reach_ + ease_out_rate * dt);
    }
    pulled_ = reach_ < full - 1e-3f;
    if (!pulled_) {
        reach_ = -1;
        return;
    }
    object().set_position(focus + dir * reach_);
    object().look_at(focus);
}

void TaxiCamera::place(float blend) {
    LevelManager* lm = LevelManager::instance;
    GameObject* target = lm ? lm->player : nullptr;
    if (!target) return;
    Vec3 fwd = target->forward();
    fwd.y = 0;
    fwd = fwd.length() > 1e-3f ? fwd.normalized() : Vec3::forward();
    const Vec3 p = target->position();
    const Vec3 want = p - fwd * distance + Vec3{0, height, 0};
    const Vec3 at = lerp(object().position(), want, blend);
    object().set_position(at);
    object().look_at(p + Vec3{0, look_height, 0});
}

}  // namespace fl
