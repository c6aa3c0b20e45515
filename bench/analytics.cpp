// What reporting a moment costs the main thread: the listener's handler through the
// service, its event-log line (one open-append-close) and the SDK's hand-over to its
// writer, against a real data folder. The goal is under 50 us a moment.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics_listener.hpp"
#include "analytics/analytics_service.hpp"
#include "analytics/event_logger.hpp"
#include "engine/runtime.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/analytics/event_store.hpp"

namespace {

namespace fs = std::filesystem;

struct Bench {
    Bench() {
        dir =
            fs::temp_directory_path() / ("fareline-bench-analytics-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        rt = std::make_unique<fl::Runtime>(fl::RuntimeOptions{.data_dir = dir.string(),
                                                              .in_memory_prefs = false,
                                                              .headless = true,
                                                              .log_to_stderr = false});
        service = rt->create("AnalyticsService")->add<fl::AnalyticsService>();
        rt->frame(1.0 / 60);  // the dependency check's answer
        listener = rt->create("AnalyticsListener")->add<fl::AnalyticsListener>();
    }
    ~Bench() {
        rt.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<fl::Runtime> rt;
    fl::AnalyticsService* service = nullptr;
    fl::AnalyticsListener* listener = nullptr;
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_ScreenMoment(benchmark::State& state) {
    Bench& b = bench();
    if (!b.service->InitSuccessful) state.SkipWithError("analytics did not initialise");
    for (auto _ : state) b.listener->MenuScreenOpen();
    b.service->sdk()->flush();
}
BENCHMARK(BM_ScreenMoment);

// A level moment also reads the mode from the preference store.
void BM_LevelMoment(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) b.listener->LevelComplete_Panel_Opened();
    b.service->sdk()->flush();
}
BENCHMARK(BM_LevelMoment);

// The event-log line alone.
void BM_EventLogLine(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) fl::EventLogger::Log(*b.service, "Mode_0_Level_1_Started");
}
BENCHMARK(BM_EventLogLine);

// The SDK's side on the main thread alone: context, record, hand-over.
void BM_SdkLogEvent(benchmark::State& state) {
    Bench& b = bench();
    for (auto _ : state) b.service->sdk()->log_event("Mode_0_Level_1_Started");
    b.service->sdk()->flush();
}
BENCHMARK(BM_SdkLogEvent);

// The writer's side, off the main thread: one transaction per batch of kept events.
void BM_StoreAppend(benchmark::State& state) {
    Bench& b = bench();
    fl::EventStore store((b.dir / "bench.sqlite3").string());
    std::vector<fl::EventRecord> batch(static_cast<std::size_t>(state.range(0)));
    for (auto& e : batch) {
        e.time_ms = 1798000000000;
        e.session = fl::AnalyticsSdk::new_session_id();
        e.event = "Mode_0_Level_1_Started";
        e.context = R"({"scene":"Gameplay","levelNumber":3})";
    }
    for (auto _ : state) store.append(batch);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StoreAppend)->Arg(1)->Arg(64);

}  // namespace

BENCHMARK_MAIN();
