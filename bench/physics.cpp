// One physics step of a busy street: the taxi, thirty traffic cars and five hundred
// static buildings on the test city.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/box_collider.hpp"
#include "engine/game_object.hpp"
#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"
#include "roads/city_colliders.hpp"
#include "roads/road_network.hpp"
#include "roads/traffic.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace {

using namespace fl;

struct Street {
    std::unique_ptr<Runtime> rt = std::make_unique<Runtime>(RuntimeOptions{
        .data_dir = "", .in_memory_prefs = true, .headless = true, .log_to_stderr = false});
    std::shared_ptr<const RoadNetwork> roads = std::make_shared<const RoadNetwork>(
        RoadNetwork::load(std::string(FARELINE_SOURCE_ASSETS) + "/test_city.json"));
    Traffic* traffic = nullptr;
    VehicleController* taxi = nullptr;

    Street() {
        // A bare ground; the buildings are a denser grid of our own, off the roads.
        GameObject* city = CityColliders::build(*rt, RoadNetwork(), nullptr, 500.0f);
        int buildings = 0;
        for (int bx = 0; bx < 3; ++bx)
            for (int bz = 0; bz < 3; ++bz)
                for (int i = 0; i < 8; ++i)
                    for (int k = 0; k < 7 && buildings < 500; ++k, ++buildings) {
                        GameObject* o = rt->create("Building", city);
                        o->local_position = {bx * 100.0f + 16 + i * 9.5f, 0,
                                             bz * 100.0f + 16 + k * 11.0f};
                        auto* box = o->add<BoxCollider>();
                        box->size = {8, 12, 9};
                        box->center = {0, 6, 0};
                    }
        GameObject* car = rt->create("taxi");
        car->local_position = {10, 0.6f, -1.75f};
        car->local_rotation = Quat::angle_axis(90, Vec3::up());
        taxi = VehicleController::make_taxi(*car);
        traffic = rt->create("traffic")->add<Traffic>();
        traffic->roads = roads;
        traffic->max_cars = 30;
        traffic->density = 20;
        rt->input().set_key(Key::Up, true);
        for (int i = 0; i < 100; ++i) rt->frame(0.02);  // settle, get moving
    }
};

// The physics world's own step: Bullet, the taxi's wheels, syncing and trigger checks.
void BM_PhysicsWorldStep(benchmark::State& state) {
    Street s;
    for (auto _ : state) s.rt->physics().step(0.02f);
    state.counters["cars"] = double(s.traffic->cars().size());
    state.counters["objects"] = s.rt->physics().collision_object_count();
}
BENCHMARK(BM_PhysicsWorldStep)->Unit(benchmark::kMicrosecond);

// A whole frame holding one physics step: traffic moving its cars, the taxi reading its
// controls, then the world step.
void BM_FrameWithOnePhysicsStep(benchmark::State& state) {
    Street s;
    for (auto _ : state) s.rt->frame(0.02);
    state.counters["cars"] = double(s.traffic->cars().size());
}
BENCHMARK(BM_FrameWithOnePhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
