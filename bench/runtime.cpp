// Frame dispatch, routine resumption and preference store costs.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/runtime.hpp"

namespace {

fl::RuntimeOptions quiet() {
    fl::RuntimeOptions o;
    o.in_memory_prefs = true;
    o.log_to_stderr = false;
    return o;
}

struct Empty : fl::Behaviour {
    void update() override { benchmark::ClobberMemory(); }
};

void BM_FrameWith10kBehaviours(benchmark::State& state) {
    fl::Runtime rt(quiet());
    for (int i = 0; i < 10000; ++i) rt.create("o")->add<Empty>();
    rt.frame(1.0 / 60);
    for (auto _ : state) rt.frame(1.0 / 60);
}
BENCHMARK(BM_FrameWith10kBehaviours)->Unit(benchmark::kMicrosecond);

struct Waiter : fl::Behaviour {
    fl::Routine wait() { co_await fl::wait_seconds(1e9); }
};

void BM_ResumePassWith10kWaitingRoutines(benchmark::State& state) {
    fl::Runtime rt(quiet());
    fl::GameObject* o = rt.create("o");
    auto* w = o->add<Waiter>();
    rt.frame(1.0 / 60);
    for (int i = 0; i < 10000; ++i) w->start_routine(w->wait());
    for (auto _ : state) rt.scheduler().resume_due();
    state.counters["routines"] = static_cast<double>(rt.scheduler().running_count());
}
BENCHMARK(BM_ResumePassWith10kWaitingRoutines)->Unit(benchmark::kMicrosecond);

struct PrefsFixture {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "fareline-bench-prefs";
    fl::Log log;
    std::unique_ptr<fl::PreferenceStore> store;
    PrefsFixture() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        log.set_stderr(false);
        store = std::make_unique<fl::PreferenceStore>((dir / "prefs.sqlite3").string(), log);
    }
    ~PrefsFixture() {
        store.reset();
        std::filesystem::remove_all(dir);
    }
};

void BM_PrefsDurableIntWrite(benchmark::State& state) {
    PrefsFixture f;
    int v = 0;
    for (auto _ : state) f.store->set_int("TotalCash", ++v);
}
BENCHMARK(BM_PrefsDurableIntWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PrefsCachedRead(benchmark::State& state) {
    PrefsFixture f;
    f.store->set_int("TotalCash", 1700);
    const std::string key = "TotalCash";
    for (auto _ : state) benchmark::DoNotOptimize(f.store->get_int(key));
}
BENCHMARK(BM_PrefsCachedRead);

}  // namespace

BENCHMARK_MAIN();
