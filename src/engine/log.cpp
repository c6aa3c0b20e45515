/*
 * Writes a line to stderr and hands it to the sinks, under one mutex shared with adding and
 * removing them. Sinks run inside write(), so a slow one holds up other threads that log.
 */
#include "engine/log.hpp"

#include <algorithm>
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

Log::Log() : main_thread_(std::this_thread::get_id()) {}

void Log::write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    if (to_stderr_.load(std::memory_order_relaxed)) {
        // The text need not end in a zero byte, so its length is passed along.
        std::fprintf(stderr, "[%s] %.*s\n", to_string(level), static_cast<int>(text.size()),
                     text.data());
    }
    std::string line(text);
    // A sink may add or remove sinks: walk a snapshot, skip those removed meanwhile.
    auto sinks = sinks_;
    // The snapshot's shared pointer keeps a sink alive while it runs, even if it removes itself.
    for (auto& [id, sink] : sinks) {
        bool still_there =
            std::any_of(sinks_.begin(), sinks_.end(), [id = id](auto& s) { return s.first == id; });
        if (still_there) (*sink)(level, line);
    }
}

int Log::add_sink(Sink sink) {
    std::lock_guard lock(mutex_);
    int id = next_id_++;
    sinks_.emplace_back(id, std::make_shared<Sink>(std::move(sink)));
    return id;
}

void Log::remove_sink(int id) {
    // Waits until a write on another thread is done.
    std::lock_guard lock(mutex_);
    std::erase_if(sinks_, [id](auto& s) { return s.first == id; });
}

}  // namespace fl
