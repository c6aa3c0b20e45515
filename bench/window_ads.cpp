// What banners cost a frame: the main menu drawn in a 1280x720 window with and without a
// banner and a medium rectangle on screen. Run under xvfb-run (llvmpipe); compare medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/ad_units.hpp"
#include "platform/ads/banner_view.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "render/gl_functions.hpp"
#include "render/window_backend.hpp"
#include "scenes/game_scenes.hpp"

namespace {

struct Menu {
    fl::render::WindowBackend backend;
    std::unique_ptr<fl::Runtime> rt;
    std::unique_ptr<fl::MobileAds> ads;
    std::unique_ptr<fl::BannerView> banner, medium;

    bool open(std::string& error) {
        fl::render::WindowOptions o;
        o.width = 1280;
        o.height = 720;
        o.vsync = false;
        o.allow_offscreen = true;
        o.mute = true;
        if (backend.open(o, error) != fl::render::WindowBackend::Status::Ok) return false;
        fl::RuntimeOptions ro = fl::RuntimeOptions::for_tests();
        ro.headless = false;
        rt = std::make_unique<fl::Runtime>(ro);
        rt->app().set_screen_size(backend.width(), backend.height());
        ads = fl::MobileAds::install(*rt);
        fl::register_game_scenes(rt->scenes());
        rt->scenes().load("mainmenu");
        for (int i = 0; i < 120; ++i) frame();
        return true;
    }
    void frame() {
        rt->frame(1.0 / 60);
        backend.render(*rt);
        fl::render::gl.Finish();
    }
    void show_banners() {
        std::string unit(fl::AdUnits::test_unit(fl::AdFormat::Banner));
        banner = std::make_unique<fl::BannerView>(*ads, unit, fl::AdSize::banner(),
                                                  fl::AdPosition::Bottom);
        medium = std::make_unique<fl::BannerView>(*ads, unit, fl::AdSize::medium_rectangle(),
                                                  fl::AdPosition::TopRight);
        banner->load(fl::AdRequest::Builder().build());
        medium->load(fl::AdRequest::Builder().build());
        for (int i = 0; i < 600 && ads->screen().banners_on_screen() < 2; ++i) frame();
        for (int i = 0; i < 60; ++i) frame();  // glyphs of the creatives in the atlas
    }
};

// One window for the whole program: a window system connection does not survive being
// closed and opened again in one process.
Menu* menu(std::string& error) {
    static Menu* m = new Menu;  // never closed: the process ends with it
    static bool ok = m->open(error);
    return ok ? m : nullptr;
}

void BM_MenuFrame(benchmark::State& state) {
    std::string error;
    Menu* m = menu(error);
    if (!m) return state.SkipWithError(("no window: " + error).c_str());
    for (auto _ : state) m->frame();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->Repetitions(3);

// Frames with the two views shown and hidden in turn, so both see the same load on a shared
// machine; the counters are the medians of each and their difference.
void BM_BannerAndMediumRectangleCost(benchmark::State& state) {
    std::string error;
    Menu* m = menu(error);
    if (!m) return state.SkipWithError(("no window: " + error).c_str());
    if (!m->banner) m->show_banners();
    std::vector<double> shown, hidden;
    auto timed = [](Menu& menu) {
        auto t0 = std::chrono::steady_clock::now();
        menu.frame();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
            .count();
    };
    for (auto _ : state) {
        m->banner->hide();
        m->medium->hide();
        hidden.push_back(timed(*m));
        m->banner->show();
        m->medium->show();
        shown.push_back(timed(*m));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["without_ms"] = median(hidden);
    state.counters["with_ms"] = median(shown);
    state.counters["extra_ms"] = median(shown) - median(hidden);
    state.counters["banners"] = m->ads->screen().banners_on_screen();
}
BENCHMARK(BM_BannerAndMediumRectangleCost)->Unit(benchmark::kMillisecond)->MinTime(4);

}  // namespace

BENCHMARK_MAIN();
