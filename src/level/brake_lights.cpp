#include "level/brake_lights.hpp"

#include "engine/game_object.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

void BrakeLights::late_update() {
    auto* vc = object().get<VehicleController>();
    if (!vc || !lamps) return;
    const ControlInput& in = vc->last_input();
    // The pedal that slows the car: the brake going forwards, the throttle in reverse (held
    // at a standstill the brake reverses, and then they stay dark).
    const float v = vc->speed();
    const bool braking =
        in.handbrake || (v > 0.3f && in.brake > 0.05f) || (v < -0.3f && in.throttle > 0.05f);
    if (lamps->active_self() != braking) lamps->set_active(braking);
}

}  // namespace fl
