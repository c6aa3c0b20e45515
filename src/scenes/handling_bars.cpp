#include "scenes/handling_bars.hpp"

#include <algorithm>

#include "engine/runtime.hpp"
#include "frontend/mainmenu.hpp"
#include "garage/vehicle_selection.hpp"
#include "scenes/ui_builder.hpp"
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

HandlingBars* HandlingBars::build(Runtime& rt, GameObject* parent,
                                  std::function<int()> taxi_on_show) {
    // On the left, just above the browse arrow (at the middle, 40 up, 90 tall) and clear of
    // the back button and the title at every aspect ratio from 4:3 to 20:9.
    const Place place = Place::anchored(0, 0.5f, 240, 140, 222, 165);
    const Color ink = Color::white(), track = Color::rgb(60, 68, 88),
                fill = Color::rgb(255, 193, 37);
    GameObject* card = ui::panel(rt, parent, "Handling", place, Color::rgb(22, 30, 48, 235), 16);
    card->get<Image>()->raycast_target = false;
    ui::text(rt, card, "Title", Place{{0, 1}, {1, 1}, {-24, 26}, {0, -20}}, "HANDLING", 18,
             Color::rgb(255, 193, 37), TextAnchor::MiddleLeft)
        ->bold = true;
    auto* bars = card->add<HandlingBars>();
    bars->taxi_on_show = std::move(taxi_on_show);
    const float row = (place.size.y - 42) / static_cast<float>(kBars);
    for (std::size_t i = 0; i < kBars; ++i) {
        const float y = -36 - row * (static_cast<float>(i) + 0.5f);
        ui::text(rt, card, kLabels[i], Place{{0, 1}, {0.45f, 1}, {-12, row}, {6, y}}, kLabels[i],
                 13, ink, TextAnchor::MiddleLeft);
        GameObject* bar =
            ui::panel(rt, card, std::string(kLabels[i]) + " Bar",
                      Place{{0.47f, 1}, {1, 1}, {-14, row * 0.45f}, {-7, y}}, track, 5);
        bar->get<Image>()->raycast_target = false;
        GameObject* f = ui::panel(rt, bar, "Level", Place::fill(), fill, 5);
        f->get<Image>()->raycast_target = false;
        bars->fills[i] = f->get<Image>();
    }
    return bars;
}

}  // namespace fl
