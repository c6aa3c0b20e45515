#include "level/taxi_camera.hpp"

#include <cmath>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "level/level_manager.hpp"

namespace fl {

void TaxiCamera::start() {
    place(1);
}

void TaxiCamera::late_update() {
    const float dt = runtime().time().delta_time;
    place(1 - std::exp(-follow_rate * dt));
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
