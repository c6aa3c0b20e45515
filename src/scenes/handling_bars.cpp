#include "scenes/handling_bars.hpp"

#include <algorithm>

#include "engine/image.hpp"
#include "engine/runtime.hpp"
#include "frontend/mainmenu.hpp"
#include "garage/vehicle_selection.hpp"
#include "vehicle/handling_table.hpp"

namespace fl {

namespace {

// What a full bar stands for, per bar: the range of the city's taxis, not of the physics.
struct Scale {
    float low, high;
};
constexpr std::array<Scale, HandlingBars::kBars> kScales{{
    {12, 28},      // top speed, m/s
    {2, 6},        // engine force over mass, m/s^2
    {5, 11},       // brake force over mass, m/s^2
    {1.2f, 2.4f},  // grip
    {0.35f, 0.8f}  // steering lock, radians
}};

}  // namespace

float HandlingBars::level(std::size_t position, std::size_t bar) {
    const HandlingTable& table = HandlingTable::shared();
    if (position >= table.size() || bar >= kBars) return 0;
    const HandlingTable::Taxi& t = table.taxi(position);
    const float value[kBars] = {t.topSpeed, t.engineForce / t.mass, t.brakeForce / t.mass, t.grip,
                                t.steering};
    const Scale& s = kScales[bar];
    return 0.1f + 0.9f * std::clamp((value[bar] - s.low) / (s.high - s.low), 0.0f, 1.0f);
}

void HandlingBars::follow(mainmenu* chooser) {
    follows_ = chooser;
    taxi_on_show = [chooser] { return chooser->currentCar; };
}

void HandlingBars::follow(VehicleSelection* showroom) {
    follows_ = showroom;
    taxi_on_show = [showroom] { return showroom->currentVehicle; };
}

void HandlingBars::update() {
    const int taxi = taxi_on_show ? taxi_on_show() : -1;
    if (taxi == shown_) return;
    shown_ = taxi;
    for (std::size_t i = 0; i < kBars; ++i) {
        if (fills[i])
            fills[i]->fill_amount = taxi < 0 ? 0 : level(static_cast<std::size_t>(taxi), i);
    }
}

}  // namespace fl
