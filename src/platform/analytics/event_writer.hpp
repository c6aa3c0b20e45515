#pragma once
// The analytics SDK's worker: owns the store and writes kept events off the main thread,
// in batches of one transaction each. Anything queued before the writer is destroyed is
// written before its thread ends.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/dependency_status.hpp"
#include "platform/analytics/event_record.hpp"

namespace fl {

class EventStore;

class EventWriter {
  public:
    // Called on the worker thread with a sentence saying what failed.
    using ErrorHandler = std::function<void(const std::string&)>;
    // Called on the worker thread with the outcome of the check.
    using CheckDone = std::function<void(DependencyStatus)>;

    // An empty path keeps the events in memory.
    EventWriter(std::string path, ErrorHandler on_error);
    ~EventWriter();
    EventWriter(const EventWriter&) = delete;
    EventWriter& operator=(const EventWriter&) = delete;

    // Opens the store, making its folder and repairing an unreadable file by moving it
    // aside; `forced` replaces the outcome it reports (tests).
    void check(CheckDone done, std::optional<DependencyStatus> forced = std::nullopt);
    void append(EventRecord event);
    void clear();
    // Returns once everything queued before it has been written (or has failed).
    void flush();

    // Events that could not be written yet and wait for the next try.
    std::size_t waiting() const;

    // A failed write keeps its events for the next try, up to this many.
    static constexpr std::size_t kMaxWaiting = 100000;

  private:
    struct Job {
        enum class Kind { Check, Append, Clear, Barrier } kind;
        EventRecord event;
        CheckDone done;
        std::optional<DependencyStatus> forced;
        std::shared_ptr<std::promise<void>> barrier;
    };
    void run();
    DependencyStatus open_store();
    void write_pending();
    void report(const std::string& what);

    std::string path_;
    ErrorHandler on_error_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;

    // Worker thread only.
    std::unique_ptr<EventStore> store_;
    bool open_tried_ = false;
    std::vector<EventRecord> pending_;
    bool failing_ = false;
    std::size_t dropped_ = 0;
    std::size_t waiting_ = 0;  // guarded by mutex_

    std::thread thread_;
};

}  // namespace fl
