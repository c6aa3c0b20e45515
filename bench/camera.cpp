// The orbit camera's physics step in the showroom scene, with its obstacle check run on
// every step (the scene runs it once a second): the goal is under 20 us a step.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "camera/my_camera.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "scenes/scene_files.hpp"
#include "scenes/showroom_scene.hpp"

namespace {

fl::RuntimeOptions quiet() {
    fl::RuntimeOptions o;
    o.in_memory_prefs = true;
    o.log_to_stderr = false;
    o.data_dir = (std::filesystem::temp_directory_path() / "fareline-bench-camera").string();
    return o;
}

void BM_MyCameraStepWithObstacleCheck(benchmark::State& state) {
    fl::Runtime rt(quiet());
    rt.scenes().register_scene(fl::kShowroomScene,
                               fl::SceneFiles::prefer_file(fl::kShowroomScene, nullptr));
    rt.scenes().load(fl::kShowroomScene);
    for (int i = 0; i < 120; ++i) rt.frame(1.0 / 60);
    auto* cam = rt.find_component<fl::MyCamera>();
    if (!cam) {
        state.SkipWithError("no camera in the showroom");
        return;
    }
    // Dragging: the step turns the camera, so each check casts along a new ray.
    cam->SetCanDrag(true);
    rt.input().set_axis_override("Mouse X", 0.5f);
    for (auto _ : state) {
        cam->fixed_update();
        cam->check();
        benchmark::DoNotOptimize(cam->faded_obstacle());
    }
    state.counters["objects"] = static_cast<double>(rt.objects().size());
}
BENCHMARK(BM_MyCameraStepWithObstacleCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
