// Route guidance on the game's own city: a plan between the two junctions farthest apart, and
// the re-plan the guidance makes when the taxi leaves its route (the projection that notices
// it, then a new plan from there). Each must stay under 2 ms so a wrong turn never costs a
// frame.
#include <benchmark/benchmark.h>

#include <utility>

#include "roads/route_planner.hpp"
#include "scenes/city_layout.hpp"

namespace {

using namespace fl;

std::pair<btVector3, btVector3> farthest_junctions(const RoadNetwork& roads) {
    std::pair<btVector3, btVector3> best;
    float far = -1;
    for (const auto& a : roads.junctions()) {
        for (const auto& b : roads.junctions()) {
            const float d = (a.position - b.position).length();
            if (d > far) {
                far = d;
                best = {a.position, b.position};
            }
        }
    }
    return best;
}

void AcrossTheCity(benchmark::State& state) {
    auto city = CityLayout::shared();
    RoutePlanner planner(city->roads());
    const auto [from, to] = farthest_junctions(city->roads());
    float length = 0;
    for (auto _ : state) {
        Route r = planner.plan(from, btVector3(1, 0, 0), to);
        length = r.length();
        benchmark::DoNotOptimize(r);
    }
    state.counters["route_m"] = length;
}
BENCHMARK(AcrossTheCity)->Unit(benchmark::kMillisecond);

void ReplanAfterAWrongTurn(benchmark::State& state) {
    auto city = CityLayout::shared();
    const RoadNetwork& roads = city->roads();
    RoutePlanner planner(roads);
    const auto [from, to] = farthest_junctions(roads);
    const Route first = planner.plan(from, btVector3(1, 0, 0), to);
    // Off the route on a lane it does not take, about a third of the way along.
    btVector3 off = first.path().point_at(first.length() / 3);
    for (const auto& lane : roads.lanes()) {
        const btVector3 p = lane.path.point_at(lane.path.length() * 0.5f);
        if ((p - off).length() < 80 && first.path().project(p).distance > 20) {
            off = p;
            break;
        }
    }
    for (auto _ : state) {
        const auto seen =
            first.path().project(off, first.length() / 3 - 5, first.length() / 3 + 40);
        benchmark::DoNotOptimize(seen);
        Route r = planner.plan(off, btVector3(0, 0, 1), to);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(ReplanAfterAWrongTurn)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
