// The autopilot drives the taxi 600 m of road across the test city. Reported counters:
// game seconds to arrival, metres from the target's lane point when stopped, and
// steps in which the taxi touched a building (all should stay low: < 90 s, < 3 m, 0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "roads/city_colliders.hpp"
#include "roads/road_network.hpp"
#include "roads/traffic.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace {

using namespace fl;

// Footprint of the taxi against a building's, on the ground (separating axes).
bool touches(const GameObject& taxi, const RoadNetwork::Building& b) {
    // Height is left out: the y of each Vec2 here holds the world's z.
    const Vec3 f = taxi.forward();
    const Vec2 tf{f.x, f.z}, tr{f.z, -f.x};
    // A yaw of 0 gives a forward of (0, 1), along z, and a right of (1, 0), along x.
    const Vec2 bf{std::sin(b.yaw), std::cos(b.yaw)}, br{bf.y, -bf.x};
    const Vec2 d{b.position.x() - taxi.position().x, b.position.z() - taxi.position().z};
    auto dot = [](Vec2 a, Vec2 c) { return a.x * c.x + a.y * c.y; };
    // Two rectangles are apart exactly when a gap shows along the normal of one of their sides.
    // Opposite sides share a normal, so two axes from each rectangle are enough.
    for (Vec2 axis : {tf, tr, bf, br}) {
        // Half the taxi's extent along this axis, for a footprint 1.8 m wide and 4.5 m long.
        // Beside a parallel building 10 m wide, the two halves add up to 0.9 + 5 = 5.9 m, so
        // centres 6 m apart are clear.
        const float rt = 0.9f * std::fabs(dot(tr, axis)) + 2.25f * std::fabs(dot(tf, axis));
        const float rb = b.size.x() * 0.5f * std::fabs(dot(br, axis)) +
                         b.size.z() * 0.5f * std::fabs(dot(bf, axis));
        if (std::fabs(dot(d, axis)) > rt + rb) return false;
    }
    return true;
}

// Builds a new world for each iteration, and that setup is part of the measured time. The results
// are overwritten each time, so the counters describe the last drive.
void drive(benchmark::State& state, int traffic_cars) {
    double game_seconds = 0, miss = 0, hits = 0, route = 0, arrived = 0;
    for (auto _ : state) {
        Runtime rt(RuntimeOptions{
            .data_dir = "", .in_memory_prefs = true, .headless = true, .log_to_stderr = false});
        auto roads = std::make_shared<const RoadNetwork>(
            RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + "/test_city.json"));
        CityColliders::build(rt, *roads, nullptr);
        if (traffic_cars > 0) {
            auto* traffic = rt.create("traffic")->add<Traffic>();
            traffic->roads = roads;
            traffic->max_cars = traffic_cars;
            traffic->density = 20;
        }
        GameObject* car = rt.create("taxi");
        car->local_position = {5, 0.6f, -1.75f};
        car->local_rotation = Quat::angle_axis(90, Vec3::up());
        auto* taxi = VehicleController::make_taxi(*car);
        taxi->use_autopilot(roads);
        rt.frame(0.02);
        taxi->drive_to({270, 0, 301.75f});  // east, north, then back west: 600 m
        route = taxi->autopilot()->route().length();
        double t = 0;
        hits = 0;
        // Ends when the autopilot stops driving, or after 200 s of game time, about 10000 steps,
        // so a stuck taxi cannot hang the benchmark.
        while (t < 200 && taxi->autopilot_status() == Autopilot::Status::Driving) {
            rt.frame(0.02);
            t += 0.02;
            // Counts pairs of step and building: touching two buildings in one step adds two.
            for (const auto& b : roads->buildings()) hits += touches(*car, b) ? 1 : 0;
        }
        // The miss is measured from the end of the planned path, not from the coordinates passed
        // to drive_to.
        const auto end = taxi->autopilot()->route().path().points().back();
        const Vec3 at = car->position();
        miss = std::hypot(at.x - end.x(), at.z - end.z());
        game_seconds = t;
        arrived = taxi->autopilot_status() == Autopilot::Status::Arrived;
    }
    state.counters["game_s"] = game_seconds;
    state.counters["miss_m"] = miss;
    state.counters["building_hits"] = hits;
    state.counters["route_m"] = route;
    state.counters["arrived"] = arrived;
}

void BM_Autopilot600m(benchmark::State& state) {
    drive(state, 0);
}
void BM_Autopilot600mInTraffic(benchmark::State& state) {
    drive(state, 30);
}
// One drive is thousands of steps and fills the counters by itself, so the library is kept from
// repeating it.
BENCHMARK(BM_Autopilot600m)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Autopilot600mInTraffic)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
