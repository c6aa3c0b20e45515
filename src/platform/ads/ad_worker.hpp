#pragma once
// The SDK's worker thread: runs tasks when the runtime's clock reaches their time, so
// latency counts in game-run seconds and a headless run goes as fast as it can. In a
// deterministic run the frame that moves the clock waits until the tasks due by then have
// run, and a task the game hands over during a frame waits for the next frame's clock, so the
// same run delivers the same events in the same frames however the threads are scheduled.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fl {

class AdWorker {
  public:
    explicit AdWorker(bool deterministic);
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    // Runs `task` on the worker once the clock reaches `due`. Dropped after stop().
    void at(double due, std::function<void()> task);
    // Main thread: moves the clock on.
    void advance(double now);
    double now() const;
    bool on_worker_thread() const { return std::this_thread::get_id() == thread_.get_id(); }
    // Ends the thread; tasks not yet run are dropped.
    void stop();

  private:
    struct Task {
        double due;
        std::uint64_t seq;
        std::function<void()> fn;
        bool released;  // may run once due; held until the next advance() otherwise
    };
    void loop();
    bool due_locked() const;

    const bool deterministic_;
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    std::vector<Task> tasks_;  // a heap, earliest first
    double now_ = 0;
    std::uint64_t next_seq_ = 0;
    bool running_task_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace fl
