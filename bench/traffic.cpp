// Town traffic on the game's city: one physics step of every car, from a few dozen cars to
// a crowded town. The time a car should stay the same however many share the roads.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "roads/road_network.hpp"
#include "roads/traffic.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace {

using namespace fl;

void BM_TrafficStep(benchmark::State& state) {
    Runtime rt(RuntimeOptions{
        .data_dir = "", .in_memory_prefs = true, .headless = true, .log_to_stderr = false});
    auto roads = std::make_shared<const RoadNetwork>(
        RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + "/city.json"));
    auto* traffic = rt.create("traffic")->add<Traffic>();
    traffic->roads = roads;
    traffic->max_cars = int(state.range(0));
    traffic->density = 1000;
    // A taxi in town: every car checks whether it is in its lane ahead.
    GameObject* car = rt.create("taxi");
    const btVector3 at = roads->lane(0).path.point_at(10);
    car->local_position = {at.x(), 0.6f, at.z()};
    VehicleController::make_taxi(*car);
    for (int i = 0; i < 50; ++i) rt.frame(0.02);  // spread out and get going
    for (auto _ : state) traffic->fixed_update();
    const double cars = double(traffic->cars().size());
    state.counters["cars"] = cars;
    state.counters["ns_per_car"] = benchmark::Counter(
        cars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TrafficStep)->Arg(30)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
