#include "platform/ads/ad_worker.hpp"

#include <algorithm>
#include <chrono>

namespace fl {

namespace {
bool later(const auto& a, const auto& b) {
    return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

AdWorker::AdWorker(bool deterministic) : deterministic_(deterministic) {
    thread_ = std::thread([this] { loop(); });
}

AdWorker::~AdWorker() {
    stop();
}

void AdWorker::stop() {
    std::vector<Task> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(tasks_);
    }
    work_.notify_all();
    idle_.notify_all();
    if (thread_.joinable() && !on_worker_thread()) thread_.join();
    // Outside the lock: what a dropped task holds may reach back into the worker as it goes.
    dropped.clear();
}

void AdWorker::at(double due, std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // A task the worker adds itself runs within the wait that is going on; one from the
        // game would otherwise race that frame's hand-over to the main thread.
        const bool released = !deterministic_ || on_worker_thread();
        tasks_.push_back({due, next_seq_++, std::move(task), released});
        std::push_heap(tasks_.begin(), tasks_.end(), [](auto& a, auto& b) { return later(a, b); });
    }
    work_.notify_one();
}

bool AdWorker::due_locked() const {
    return !tasks_.empty() && tasks_.front().released && tasks_.front().due <= now_;
}

void AdWorker::advance(double now) {
    std::unique_lock lock(mutex_);
    now_ = std::max(now_, now);
    for (Task& t : tasks_) t.released = true;
    if (!due_locked()) return;
    work_.notify_one();
    if (!deterministic_ || on_worker_thread()) return;
    // Handlers are short (they post to the main thread); the limit only keeps a handler that
    // never returns from freezing the game.
    idle_.wait_for(lock, std::chrono::seconds(5),
                   [this] { return stopping_ || (!running_task_ && !due_locked()); });
}

double AdWorker::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void AdWorker::loop() {
    std::unique_lock lock(mutex_);
    while (true) {
        work_.wait(lock, [this] { return stopping_ || due_locked(); });
        if (stopping_) break;
        std::pop_heap(tasks_.begin(), tasks_.end(), [](auto& a, auto& b) { return later(a, b); });
        Task task = std::move(tasks_.back());
        tasks_.pop_back();
        running_task_ = true;
        lock.unlock();
        task.fn();
        task.fn = nullptr;  // whatever it holds goes before the next wait
        lock.lock();
        running_task_ = false;
        if (!due_locked()) idle_.notify_all();
    }
    running_task_ = false;
    idle_.notify_all();
}

}  // namespace fl
