// The headless story: the gameplay scene from level 1 on a fresh store, the level bot pressing
// the buttons and driving with the autopilot through traffic, until the menu loads after
// level 10. Wall time per story is the benchmark's time; counters: game seconds the story
// took, levels completed and the cash at the end (5000 when all ten paid).
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "scenes/level_autoplay.hpp"
#include "scenes/scene_files.hpp"

namespace {

using namespace fl;

void story(benchmark::State& state) {
    double game_seconds = 0, levels = 0, cash = 0;
    for (auto _ : state) {
        Runtime rt(RuntimeOptions{
            .data_dir = "", .in_memory_prefs = true, .headless = true, .log_to_stderr = false});
        rt.scenes().register_scene(
            "mainmenu", [](SceneBuild& b) { b.step([&r = b.runtime] { r.create("Menu"); }); });
        rt.scenes().register_scene("Gameplay", SceneFiles::prefer_file("Gameplay", nullptr));
        rt.prefs().set_int("levelNumber", 1);
        rt.scenes().load("Gameplay");
        auto bot = std::make_shared<LevelAutoplay>(rt, true);
        rt.add_frame_hook([bot] { bot->tick(); });
        const double step = 1.0 / 60.0;
        for (long i = 0; i < 60L * 60 * 30 && !rt.quitting(); ++i) rt.frame(step);
        if (!bot->finished() || bot->failed()) state.SkipWithError("the story did not finish");
        game_seconds = rt.time().time;
        levels = bot->levels_completed();
        cash = rt.prefs().get_int("TotalCash");
    }
    state.counters["game_s"] = game_seconds;
    state.counters["levels"] = levels;
    state.counters["cash"] = cash;
}
BENCHMARK(story)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
