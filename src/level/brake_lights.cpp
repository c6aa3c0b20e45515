#include "level/brake_lights.hpp"

#include "engine/game_object.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

bool BrakeLights::braking(const ControlInput& in, float speed) {
    // The pedal that slows the car: the brake going forwards, the throttle in reverse (held
    // at a standstill the brake reverses, and then they stay dark).
    return in.handbrake || (speed > 0.3f && in.brake > 0.05f) ||
           (speed < -0.3f && in.throttle > 0.05f);
}

void BrakeLights::late_update() {
    auto* vc = object().get<VehicleController>();
    if (!vc || !lamps) return;
    const bool on = braking(vc->last_input(), vc->speed());
    if (lamps->active_self() != on) lamps->set_active(on);
}

}  // namespace fl
