/*
 * Checks logging from many threads: sinks are called one at a time and see each line, may log or
 * be removed while lines are arriving, and printed events stay whole with sensible times. The
 * threaded tests share one helper that starts the writers and joins them before returning, so
 * results are read only once writing is over. The printer test also advances frames on the main
 * thread, then parses the output back line by line.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "engine/event_printer.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

constexpr int kThreads = 6;
constexpr int kLines = 400;

// A sink that is not thread-safe on its own and notices when two calls overlap.
struct CountingSink {
    std::vector<std::string> lines;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    void operator()(const std::string& text) {
        // fetch_add returns the count before this call, so anything but 0 means another call is
        // still inside.
        if (inside.fetch_add(1) != 0) overlapped = true;
        lines.push_back(text);
        inside.fetch_sub(1);
    }
};

// Runs write(t, i) on kThreads threads at once, so write itself must cope with concurrent calls.
// Joining before the return keeps the captured reference valid.
void from_threads(const std::function<void(int, int)>& write) {
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t, &write] {
            for (int i = 0; i < kLines; ++i) write(t, i);
        });
    for (auto& w : workers) w.join();
}

TEST(Log, SinksSeeEveryLineOneAtATimeFromManyThreads) {
    Log log;
    log.set_stderr(false);
    CountingSink sink;
    log.add_sink([&](LogLevel, const std::string& t) { sink(t); });
    // A second sink comes and goes meanwhile; once removed it hears nothing more.
    std::atomic<int> late_calls{0};
    std::atomic<bool> removed{false};
    std::atomic<bool> called_after_remove{false};
    std::atomic<bool> workers_done{false};
    std::thread churn([&] {
        int id = log.add_sink([&](LogLevel, const std::string&) {
            ++late_calls;
            if (removed) called_after_remove = true;
        });
        // On a loaded machine the workers may finish before this sink hears ten lines.
        while (late_calls < 10 && !workers_done) std::this_thread::yield();
        log.remove_sink(id);
        // Set only after remove_sink has returned, so a call that sees it true came too late.
        removed = true;
    });
    from_threads([&](int t, int i) {
        log.warning("worker " + std::to_string(t) + " line " + std::to_string(i));
    });
    // Must come before the join: if the second sink heard fewer than ten lines, churn would
    // otherwise spin forever.
    workers_done = true;
    churn.join();

    EXPECT_FALSE(sink.overlapped);
    EXPECT_FALSE(called_after_remove);
    // 6 threads of 400 lines give 2400; the set below then shows that none was delivered twice in
    // place of another.
    ASSERT_EQ(sink.lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> unique(sink.lines.begin(), sink.lines.end());
    EXPECT_EQ(unique.size(), sink.lines.size());
    EXPECT_TRUE(unique.count("worker 3 line 17"));
}

TEST(Log, SinkMayLogAndRemoveItselfWithoutDeadlock) {
    Log log;
    log.set_stderr(false);
    std::vector<std::string> seen;
    log.add_sink([&](LogLevel, const std::string& t) { seen.push_back(t); });
    // Captured by reference because the id is known only after add_sink returns, before the first
    // line is logged.
    int self = 0;
    self = log.add_sink([&](LogLevel, const std::string& t) {
        if (t != "first") return;
        log.remove_sink(self);
        log.info("from inside");
    });
    log.info("first");
    log.info("second");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "from inside", "second"}));
}

TEST(EventPrinter, WorkerLinesAreWholeAndStampedWithPublishedTime) {
    test::TestRuntime rt;
    std::ostringstream out;
    EventPrinter::attach(*rt, out);
    std::atomic<bool> go{false};
    std::thread workers([&] {
        while (!go) std::this_thread::yield();
        from_threads([&](int t, int i) {
            rt->log().info("w" + std::to_string(t) + "-" + std::to_string(i));
        });
    });
    go = true;
    // The main thread keeps the clock moving while the workers write.
    for (int f = 0; f < 120; ++f) {
        rt->frame(1.0 / 60.0);
        rt->log().info("main " + std::to_string(f));
    }
    workers.join();
    double end = rt->time().time;

    std::istringstream in(out.str());
    std::string line;
    int worker_lines = 0, main_lines = 0;
    double last_main = 0;
    while (std::getline(in, line)) {
        auto j = nlohmann::json::parse(line);  // throws on a torn line
        if (j["event"] != "log") continue;
        double t = j["t"];
        EXPECT_GE(t, 0);
        // Printed times are in hundredths, so the limit is rounded the same way.
        EXPECT_LE(t, std::round(end * 100) / 100);
        std::string text = j["text"];
        if (text.rfind("main ", 0) == 0) {
            int f = std::stoi(text.substr(5));
            // Line f is written after f + 1 frames: for f = 0, 1/60 s is 0.0167, printed as 0.02.
            EXPECT_DOUBLE_EQ(t, std::round((f + 1) / 60.0 * 100) / 100) << line;
            EXPECT_GE(t, last_main);
            last_main = t;
            ++main_lines;
        } else {
            ++worker_lines;
        }
    }
    EXPECT_EQ(main_lines, 120);
    EXPECT_EQ(worker_lines, kThreads * kLines);
}

}  // namespace
}  // namespace fl
