#include "level/taxi_wheels.hpp"

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

void TaxiWheels::late_update() {
    // Drawn wheels only: nothing but the picture reads them, and without a window there is
    // none.
    if (runtime().headless()) return;
    auto* vc = object().get<VehicleController>();
    if (!vc) return;
    for (int i = 0; i < 4; ++i) {
        Vec3 p;
        Quat q;
        if (!wheels[static_cast<std::size_t>(i)] || !vc->wheel_pose(i, p, q)) continue;
        wheels[static_cast<std::size_t>(i)]->set_position(p);
        wheels[static_cast<std::size_t>(i)]->set_rotation(q);
    }
}

}  // namespace fl
