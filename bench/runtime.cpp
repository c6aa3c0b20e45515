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

// What one behaviour costs a frame should not grow with how many there are: items per
// second stay level from the first size to the last.
void per_behaviour(benchmark::State& state, std::int64_t n) {
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_FrameWithBehaviours(benchmark::State& state) {
    fl::Runtime rt(quiet());
    const auto n = state.range(0);
    for (int i = 0; i < n; ++i) rt.create("o")->add<Empty>();
    rt.frame(1.0 / 60);
    for (auto _ : state) rt.frame(1.0 / 60);
    per_behaviour(state, n);
}
BENCHMARK(BM_FrameWithBehaviours)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

struct Passive : fl::Behaviour {};  // draws or collides: no step of its own

// A scene as the game builds it: most components (meshes, colliders) have no step; one
// object in ten has a behaviour that updates.
void BM_FrameWithMostlyPassiveComponents(benchmark::State& state) {
    fl::Runtime rt(quiet());
    const auto n = state.range(0);
    for (int i = 0; i < n; ++i) {
        fl::GameObject* o = rt.create("o");
        o->add<Passive>();
        if (i % 10 == 0) o->add<Empty>();
    }
    rt.frame(1.0 / 60);
    for (auto _ : state) rt.frame(1.0 / 60);
    per_behaviour(state, n);
}
BENCHMARK(BM_FrameWithMostlyPassiveComponents)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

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
