// Reading the menu's scene file, the largest the game starts with: parsing it and building
// its objects (what a load does after the start-up check has parsed it). The goal is under
// 5 ms for both, so the file costs the start-up to the first menu frame little.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime.hpp"
#include "engine/scene_reader.hpp"
#include "scenes/game_registry.hpp"
#include "scenes/scene_files.hpp"

namespace {

fl::RuntimeOptions quiet() {
    fl::RuntimeOptions o;
    o.in_memory_prefs = true;
    o.log_to_stderr = false;
    o.data_dir = (std::filesystem::temp_directory_path() / "fareline-bench-scene-files").string();
    return o;
}

std::string menu_text() {
    std::ifstream in(fl::SceneFiles::path_of("mainmenu"), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_MenuFileParse(benchmark::State& state) {
    const std::string text = menu_text();
    for (auto _ : state) benchmark::DoNotOptimize(fl::SceneReader::parse(text, "mainmenu.json"));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MenuFileParse)->Unit(benchmark::kMillisecond);

void BM_MenuFileBuild(benchmark::State& state) {
    fl::Runtime rt(quiet());
    const std::string path = fl::SceneFiles::path_of("mainmenu");
    const fl::SceneJson doc = fl::SceneReader::parse(menu_text(), path);
    const std::string dir = std::filesystem::path(path).parent_path().string();
    std::size_t objects = 0;
    for (auto _ : state) {
        rt.trial_build([&] {
            fl::SceneReader(fl::game_registry(), rt).build_doc(doc, path, dir);
            objects = rt.staged_objects().size();
        });
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_MenuFileBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
