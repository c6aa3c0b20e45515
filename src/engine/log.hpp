#pragma once
// The platform log: info, warning and error lines, to stderr and to any attached sink.
// Safe from any thread: the ad and analytics SDKs write from their workers.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fl {

enum class LogLevel { Info, Warning, Error };

const char* to_string(LogLevel level);

class Log {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    // The thread that makes the log is its main thread (the runtime's).
    Log();

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    // Sinks are called one line at a time, never two at once, in the writer's thread.
    void write(LogLevel level, std::string_view text);

    // Returns an id for remove_sink. Once remove_sink returns, the sink is not called again.
    int add_sink(Sink sink);
    void remove_sink(int id);
    void set_stderr(bool on) { to_stderr_.store(on, std::memory_order_relaxed); }

    // Game time as the main thread last published it, for stamping a worker's line without
    // reading the runtime's clock from the worker.
    void set_time(double t) { time_.store(t, std::memory_order_relaxed); }
    double time() const { return time_.load(std::memory_order_relaxed); }
    bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  private:
    // Recursive: a sink may log, add or remove sinks.
    std::recursive_mutex mutex_;
    std::vector<std::pair<int, std::shared_ptr<Sink>>> sinks_;
    int next_id_ = 1;
    std::atomic<bool> to_stderr_{true};
    std::atomic<double> time_{0};
    const std::thread::id main_thread_;
};

}  // namespace fl
