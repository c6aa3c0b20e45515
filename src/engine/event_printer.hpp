#pragma once
// The headless run's output: one JSON object per line for the runtime's events, its log lines
// and preference changes. Log lines may come from any thread, so writes are serialised and a
// worker's line is stamped with the time the main thread last published to the log.
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/log.hpp"

namespace fl {

class Runtime;

class EventPrinter {
  public:
    // Prints from now on, for as long as the runtime lives; `out` must outlive the runtime.
    static void attach(Runtime& rt, std::ostream& out);

    EventPrinter(Runtime& rt, std::ostream& out);

    // Main thread: stamped with the runtime's game time.
    void event(const nlohmann::ordered_json& ev);
    // Any thread.
    void log_line(LogLevel level, const std::string& text);

  private:
    void print(double t, const nlohmann::ordered_json& ev);

    Runtime& runtime_;
    Log& log_;
    std::ostream& out_;
    std::mutex mutex_;
};

}  // namespace fl
