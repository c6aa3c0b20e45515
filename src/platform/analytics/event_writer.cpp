/*
 * Moves event storage onto one worker thread fed by a queue of jobs. Public calls push a job under
 * the mutex and wake the worker, which swaps out the whole queue and handles it in order without
 * holding the lock. Appended events gather in pending_ and are written together at the end of a
 * batch, or earlier when a check, clear or barrier needs them on disk first. The store is opened
 * by the first job that needs it, and later writes do not retry a failed opening.
 */
#include "platform/analytics/event_writer.hpp"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include "platform/analytics/event_store.hpp"

namespace fl {

EventWriter::EventWriter(std::string path, ErrorHandler on_error)
    : path_(std::move(path)), on_error_(std::move(on_error)) {
    // Started in the body, once all the members the worker uses have been constructed.
    thread_ = std::thread([this] { run(); });
}

EventWriter::~EventWriter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the worker cannot miss it between testing its condition and going
        // to sleep. The join then waits for the queue to drain.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void EventWriter::check(CheckDone done, std::optional<DependencyStatus> forced) {
    Job j{Job::Kind::Check, {}, std::move(done), forced, nullptr};
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(j));
    }
    wake_.notify_one();
}

void EventWriter::append(EventRecord event) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{Job::Kind::Append, std::move(event), nullptr, std::nullopt, nullptr});
    }
    wake_.notify_one();
}

void EventWriter::clear() {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{Job::Kind::Clear, {}, nullptr, std::nullopt, nullptr});
    }
    wake_.notify_one();
}

// Queues a barrier and blocks until the worker reaches it. Never call this from the error handler
// or a check callback: they run on the worker, which would wait for itself.
void EventWriter::flush() {
    auto barrier = std::make_shared<std::promise<void>>();
    auto done = barrier->get_future();
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{Job::Kind::Barrier, {}, nullptr, std::nullopt, barrier});
    }
    wake_.notify_one();
    done.wait();
}

std::size_t EventWriter::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_;
}

void EventWriter::report(const std::string& what) {
    if (on_error_) on_error_(what);
}

// Tries to open the store and sets open_tried_ whatever the outcome. A damaged file is renamed and
// a new store is made in its place; other errors leave the file alone and store_ null.
DependencyStatus EventWriter::open_store() {
    open_tried_ = true;
    if (path_.empty()) {
        store_ = std::make_unique<EventStore>("");
        return DependencyStatus::Available;
    }
    std::error_code ec;
    const auto folder = std::filesystem::path(path_).parent_path();
    // The error is not examined here, since a missing folder makes the opening below fail with its
    // own message.
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    try {
        store_ = std::make_unique<EventStore>(path_);
        if (store_->quick_check()) return DependencyStatus::Available;
        // Closes the database before its file is renamed below.
        store_.reset();
    } catch (const EventStoreError& e) {
        // The low byte of an extended SQLite code is its primary code: 526 (SQLITE_CANTOPEN_ISDIR)
        // & 0xff gives 14, SQLITE_CANTOPEN.
        const int primary = e.code() & 0xff;
        if (primary != SQLITE_NOTADB && primary != SQLITE_CORRUPT) {
            report(e.what());
            return primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
                           primary == SQLITE_PERM
                       ? DependencyStatus::UnavailablePermission
                       : DependencyStatus::UnavailableInvalid;
        }
    }
    // Unreadable: kept aside for whoever wants to look, and the SDK starts a new store.
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
    std::filesystem::rename(path_, aside, ec);
    // These side files belong to the old database and must not be picked up by the new one.
    for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
    try {
        store_ = std::make_unique<EventStore>(path_);
        report("analytics store " + path_ + " was unreadable; moved aside to " + aside);
        return DependencyStatus::Available;
    } catch (const EventStoreError& e) {
        report(e.what());
        return DependencyStatus::UnavailableInvalid;
    }
}

// Writes all of pending_ in one transaction. If that fails, the events stay for the next call; if
// there is no store at all, they are reported and discarded.
void EventWriter::write_pending() {
    if (pending_.empty()) return;
    if (!store_ && !open_tried_) open_store();
    if (!store_) {
        report("analytics store unavailable: " + std::to_string(pending_.size()) +
               " events not kept");
        pending_.clear();
    } else {
        try {
            store_->append(pending_);
            pending_.clear();
            failing_ = false;
        } catch (const EventStoreError& e) {
            // Kept for the next try; a store that stays broken keeps only the newest.
            if (!failing_) report(std::string(e.what()) + " (will try again)");
            failing_ = true;
            if (pending_.size() > kMaxWaiting) {
                // Drops from the front, where the oldest events are: with 100250 waiting, 250 go
                // and 100000 stay.
                const std::size_t over = pending_.size() - kMaxWaiting;
                pending_.erase(pending_.begin(),
                               pending_.begin() + static_cast<std::ptrdiff_t>(over));
                dropped_ += over;
            }
        }
    }
    // waiting() runs on other threads and must not touch pending_, so the size is published under
    // the mutex.
    std::lock_guard lock(mutex_);
    waiting_ = pending_.size();
}

void EventWriter::run() {
    for (;;) {
        std::deque<Job> batch;
        bool stop = false;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Taking the whole queue keeps the lock short, so callers can go on queueing during
            // disk work.
            batch.swap(jobs_);
            stop = stopping_;
        }
        for (Job& j : batch) {
            switch (j.kind) {
                case Job::Kind::Append:
                    // Only collected here. A batch of append, append, barrier, append makes two
                    // transactions, of two events and then one.
                    pending_.push_back(std::move(j.event));
                    break;
                case Job::Kind::Check: {
                    write_pending();
                    DependencyStatus s = DependencyStatus::Available;
                    if (!open_tried_) {
                        s = open_store();
                    } else if (!store_) {
                        s = DependencyStatus::UnavailableInvalid;
                    }
                    // A forced status changes only what is reported; the opening above has still
                    // taken place.
                    if (j.done) j.done(j.forced ? *j.forced : s);
                    break;
                }
                case Job::Kind::Clear:
                    // Events queued before the clear are written first, then deleted with the
                    // rest. What could not be written is discarded below.
                    write_pending();
                    if (store_) {
                        try {
                            store_->clear();
                        } catch (const EventStoreError& e) {
                            report(e.what());
                        }
                    }
                    pending_.clear();
                    break;
                case Job::Kind::Barrier:
                    write_pending();
                    j.barrier->set_value();
                    break;
            }
        }
        write_pending();
        if (stop) {
            std::lock_guard lock(mutex_);
            // Jobs may have arrived after the swap, so the worker goes round again until the queue
            // is empty. The wait does not block once stopping_ is set.
            if (jobs_.empty()) break;
        }
    }
    if (!pending_.empty())
        report("analytics store: " + std::to_string(pending_.size()) + " events lost at shutdown");
    if (dropped_ > 0)
        report("analytics store: " + std::to_string(dropped_) + " events dropped while failing");
}

}  // namespace fl
