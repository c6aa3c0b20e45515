// What the save manager costs over the file work itself: Save() and Load() of the authored
// catalogue against writing and reading the same bytes in the same (crash-safe) way.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/assets.hpp"
#include "engine/runtime.hpp"
#include "state/atomic_file.hpp"
#include "state/catalogue.hpp"
#include "state/save_data.hpp"
#include "state/save_data_codec.hpp"
#include "state/save_load.hpp"

namespace {

namespace fs = std::filesystem;

// Fixture shared by the benchmarks below: a scratch directory named after the process id, so two
// runs at once do not share files, and a headless runtime whose save manager holds the authored
// catalogue. The bytes are encoded once here, which keeps encoding out of the plain read and write
// timings.
struct Bench {
    Bench() {
        dir = fs::temp_directory_path() / ("fareline-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        rt = std::make_unique<fl::Runtime>(fl::RuntimeOptions{.data_dir = dir.string(),
                                                              .in_memory_prefs = true,
                                                              .headless = true,
                                                              .log_to_stderr = false});
        manager = rt->create("SaveManager")->add<fl::SaveLoad>();
        manager->carData = fl::Catalogue::load_file(fl::asset_path("vehicle_catalogue.json"));
        bytes = fl::SaveDataCodec::encode(fl::SaveData::capture(*manager->carData));
        plain = (dir / "plain.dat").string();
    }
    ~Bench() {
        // The runtime has dir as its data directory, so it goes before the directory is deleted.
        rt.reset();
        fs::remove_all(dir);
    }
    fs::path dir;
    std::unique_ptr<fl::Runtime> rt;
    fl::SaveLoad* manager = nullptr;
    std::vector<std::uint8_t> bytes;
    std::string plain;
};

Bench& bench() {
    // Built on the first call and kept until exit. Each benchmark calls this before its timed
    // loop, so the set-up is not measured.
    static Bench b;
    return b;
}

void BM_Save(benchmark::State& state) {
    auto& b = bench();
    for (auto _ : state) b.manager->Save();
}

void BM_PlainWrite(benchmark::State& state) {
    auto& b = bench();
    for (auto _ : state) fl::AtomicFile::replace(b.plain, b.bytes);
}

void BM_Load(benchmark::State& state) {
    auto& b = bench();
    // Puts a save in place first, so this also works when a filter runs it without BM_Save.
    b.manager->Save();
    for (auto _ : state) b.manager->Load();
}

void BM_PlainRead(benchmark::State& state) {
    auto& b = bench();
    fl::AtomicFile::replace(b.plain, b.bytes);
    for (auto _ : state) benchmark::DoNotOptimize(fl::AtomicFile::read(b.plain, 1 << 20));
}

void BM_EncodeOnly(benchmark::State& state) {
    auto& b = bench();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            fl::SaveDataCodec::encode(fl::SaveData::capture(*b.manager->carData)));
}

void BM_DecodeOnly(benchmark::State& state) {
    auto& b = bench();
    for (auto _ : state) benchmark::DoNotOptimize(fl::SaveDataCodec::decode(b.bytes));
}

// RatioReporter needs the repetitions: without them the library computes no median aggregate to
// pick up.
#define FL_BENCH(fn) \
    BENCHMARK(fn)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond)
FL_BENCH(BM_Save);
FL_BENCH(BM_PlainWrite);
FL_BENCH(BM_Load);
FL_BENCH(BM_PlainRead);
FL_BENCH(BM_EncodeOnly);
FL_BENCH(BM_DecodeOnly);

// Prints the usual table, then the ratios of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Coloured output only when stdout is a terminal, so a redirected table holds no escape codes.
    RatioReporter() : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // Keyed by the bare function name, without the repetition suffix, so Finalize can look up
        // "BM_Save". The adjusted time is in the benchmark's own unit, microseconds through
        // FL_BENCH, which the "us" printed below relies on.
        for (const auto& r : runs)
            if (r.aggregate_name == "median")
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* a, const char* b) {
            // A filter may leave out either half of a pair; then no line is printed. With medians
            // of 110 and 100 the line reads 1.100 and +10.0 %.
            if (!medians.count(a) || !medians.count(b)) return;
            std::printf("%s / %s = %.3f (median %.1f us vs %.1f us, %+.1f %%)\n", a, b,
                        medians[a] / medians[b], medians[a], medians[b],
                        (medians[a] / medians[b] - 1) * 100);
        };
        ratio("BM_Save", "BM_PlainWrite");
        ratio("BM_Load", "BM_PlainRead");
    }
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    // Calls ReportRuns as results come in and Finalize once at the end, which prints the ratios
    // under the table.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
