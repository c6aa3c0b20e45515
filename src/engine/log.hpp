#pragma once
// The platform log: info, warning and error lines, to stderr and to any attached sink.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

enum class LogLevel { Info, Warning, Error };

const char* to_string(LogLevel level);

class Log {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    // Returns an id for remove_sink.
    int add_sink(Sink sink);
    void remove_sink(int id);
    void set_stderr(bool on) { to_stderr_ = on; }

  private:
    std::mutex mutex_;
    std::vector<std::pair<int, Sink>> sinks_;
    int next_id_ = 1;
    bool to_stderr_ = true;
};

}  // namespace fl
