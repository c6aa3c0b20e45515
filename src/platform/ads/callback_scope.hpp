#pragma once
// Lets the owner of callbacks cancel them: a wrapped callback runs only while its scope is
// open, and closing the scope waits for one that is running on another thread. A behaviour
// keeps one as a member, so nothing it handed to the SDK reaches it after it is destroyed.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace fl {

class CallbackScope {
  public:
    CallbackScope() : state_(std::make_shared<State>()) {}
    ~CallbackScope() { cancel(); }
    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    template <class F>
    auto wrap(F fn) const {
        return [state = state_, fn = std::move(fn)](auto&&... args) {
            Entry entry(*state);
            if (entry.admitted) fn(std::forward<decltype(args)>(args)...);
        };
    }
    // Idempotent. After it returns no wrapped callback runs or is running elsewhere.
    void cancel();
    bool open() const;

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        bool open = true;
        int running = 0;
    };
    struct Entry {
        explicit Entry(State& s);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        State& state;
        bool admitted = false;
    };
    static int& depth_on_this_thread(const State* s);

    std::shared_ptr<State> state_;
};

}  // namespace fl
