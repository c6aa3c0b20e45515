// What the driving aids cost a frame: level 1 drawn in a 1280x720 window while the autopilot
// drives to the drop-off, with the route strip, beacon, HUD and corner map shown and hidden in
// turn. Run under xvfb-run (llvmpipe); the counters are medians and their difference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "level/driving_hud.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/route_guide.hpp"
#include "render/gl_functions.hpp"
#include "render/window_backend.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/game_scenes.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace {

using namespace fl;

struct Level {
    render::WindowBackend backend;
    std::unique_ptr<Runtime> rt;

    bool open(std::string& error) {
        render::WindowOptions o;
        o.width = 1280;
        o.height = 720;
        o.vsync = false;
        o.allow_offscreen = true;
        o.mute = true;
        if (backend.open(o, error) != render::WindowBackend::Status::Ok) return false;
        RuntimeOptions ro = RuntimeOptions::for_tests();
        ro.headless = false;
        rt = std::make_unique<Runtime>(ro);
        rt->app().set_screen_size(backend.width(), backend.height());
        register_game_scenes(rt->scenes());
        rt->prefs().set_int("levelNumber", 1);
        rt->scenes().load("Gameplay");
        // The opening scene undrawn; then the fare is taken and the autopilot drives.
        for (int i = 0; i < 60 * 60; ++i) {
            rt->frame(1.0 / 60);
            GameManager* gm = GameManager::instance;
            if (gm && gm->instructionpanel && gm->instructionpanel->active_in_hierarchy()) break;
        }
        GameManager::instance->OK();
        auto* car = LevelManager::instance->player->get<VehicleController>();
        car->use_autopilot(CityLayout::shared()->shared_roads());
        car->drive_to(rt->find_with_tag("DROP")->position());
        for (int i = 0; i < 120; ++i) frame();
        return RouteGuide::instance && RouteGuide::instance->active();
    }
    void frame() {
        rt->frame(1.0 / 60);
        backend.render(*rt);
        render::gl.Finish();
    }
    void aids(bool on) {
        RouteGuide* g = RouteGuide::instance;
        DrivingHud* hud = rt->find("DrivingHud")->get<DrivingHud>();
        g->set_enabled(on);
        hud->set_enabled(on);
        if (!on) {
            g->strip->set_active(false);
            g->beacon->set_active(false);
            hud->root->set_active(false);
        }
    }
};

Level* level(std::string& error) {
    static Level* l = new Level;  // never closed: a window system connection is opened once
    static bool ok = l->open(error);
    return ok ? l : nullptr;
}

void BM_GuidanceHudAndMapCost(benchmark::State& state) {
    std::string error;
    Level* l = level(error);
    if (!l) return state.SkipWithError(("no window or no guidance: " + error).c_str());
    std::vector<double> shown, hidden;
    auto timed = [](Level& lv) {
        auto t0 = std::chrono::steady_clock::now();
        lv.frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    for (auto _ : state) {
        l->aids(false);
        hidden.push_back(timed(*l));
        l->aids(true);
        l->frame();  // the aids show again from this frame's late steps
        shown.push_back(timed(*l));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["without_ms"] = median(hidden);
    state.counters["with_ms"] = median(shown);
    state.counters["extra_ms"] = median(shown) - median(hidden);
}
BENCHMARK(BM_GuidanceHudAndMapCost)->Unit(benchmark::kMillisecond)->MinTime(4);

}  // namespace

BENCHMARK_MAIN();
