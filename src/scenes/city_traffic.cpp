/*
 * Makes the Traffic object, hands it the city's roads and, unless the run is headless, gives
 * TrafficLook a function that dresses a car by its index. That function picks a shape and a paint,
 * builds the body and returns the wheels with their radius and the distance between the axles.
 */
#include "scenes/city_traffic.hpp"

#include <iterator>
#include <string>

#include "engine/component_registry.hpp"
#include "engine/runtime.hpp"
#include "level/traffic_look.hpp"
#include "roads/traffic.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/city_props.hpp"
#include "scenes/vehicle_model.hpp"

namespace fl {

namespace {

// A body for the traffic's i-th car: the body types and paints take turns out of step, so
// neighbours differ in both.
TrafficLook::Wheels dress_traffic(Runtime& rt, GameObject* car, std::size_t i) {
    static const Color kPaint[] = {
        Color::rgb(190, 35, 35),   Color::rgb(236, 236, 232), Color::rgb(36, 36, 40),
        Color::rgb(40, 85, 165),   Color::rgb(160, 162, 168), Color::rgb(30, 110, 70),
        Color::rgb(225, 120, 30),  Color::rgb(110, 25, 35),   Color::rgb(200, 185, 150),
        Color::rgb(120, 170, 205), Color::rgb(75, 80, 90)};
    const std::size_t paints = std::size(kPaint);
    const auto types = static_cast<std::size_t>(VehicleModel::traffic_types());
    const VehicleModel::Shape& shape = VehicleModel::traffic(static_cast<int>(i % types));
    // From one car to the next the paint moves on by 4, or by 5 when the types start a new round:
    // 0, 4, 8, 1 within the first. Neither is a multiple of 11, so neighbours never match; recheck
    // this when adding paints.
    const std::size_t k = (i * 4 + i / types) % paints;
    auto paint = CityProps::material("traffic_paint" + std::to_string(k), kPaint[k]);
    auto rims = CityProps::material("traffic_rim", Color::rgb(200, 200, 205), "rim_steel");
    const VehicleModel::Parts parts = VehicleModel::dress(rt, car, shape, 0, paint, rims,
                                                          {.one_mesh = true, .far_versions = true});
    return {parts.wheels, shape.wheel_radius, shape.front_axle - shape.rear_axle};
}

}  // namespace

GameObject* CityTraffic::build(Runtime& rt, const CityLayout& city) {
    GameObject* town = rt.create("Traffic");
    auto* traffic = town->add<Traffic>();
    traffic->roads = city.shared_roads();
    if (!rt.headless()) town->add<TrafficLook>()->dress = dress_traffic;
    ComponentRegistry::mark_built_by(town, "Traffic");
    return town;
}

}  // namespace fl
