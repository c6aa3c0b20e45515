#include "engine/log.hpp"

#include <cstdio>

namespace fl {

const char* to_string(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::write(LogLevel level, std::string_view text) {
    std::vector<std::pair<int, Sink>> sinks;
    {
        std::lock_guard lock(mutex_);
        sinks = sinks_;
    }
    if (to_stderr_) {
        std::fprintf(stderr, "[%s] %.*s\n", to_string(level), static_cast<int>(text.size()),
                     text.data());
    }
    std::string line(text);
    for (auto& [id, sink] : sinks) sink(level, line);
}

int Log::add_sink(Sink sink) {
    std::lock_guard lock(mutex_);
    int id = next_id_++;
    sinks_.emplace_back(id, std::move(sink));
    return id;
}

void Log::remove_sink(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](auto& s) { return s.first == id; });
}

}  // namespace fl
