#pragma once
// Timed routines: C++20 coroutines owned by a behaviour and resumed once per frame.
//
//   Routine Door::open_later() {
//       co_await wait_seconds(3);       // game time, stands still while paused
//       co_await wait_real_seconds(2);  // real time
//       co_await next_frame();
//       co_await other_routine();       // runs it to its end first
//   }
//   start_routine(open_later());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

namespace fl {

class Behaviour;
class Scheduler;
struct RoutineState;

enum class WaitKind { None, GameTime, RealTime, NextFrame, Child };

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_;
};

// Awaiting a routine inside another runs it (owned by the same behaviour) to its end.
struct ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};
inline ChildAwaiter operator co_await(Routine&& r) {
    return ChildAwaiter{std::move(r)};
}

// Watches the memory of a routine's or delayed call's owner: what was freed without its
// destroy steps must not run again.
struct OwnerLife {
    std::weak_ptr<const void> life;
    bool watched = false;  // false: no owner object, nothing to watch
    bool gone() const { return watched && life.expired(); }
};

struct RoutineState {
    Routine::Handle handle;
    Behaviour* owner = nullptr;
    OwnerLife owner_life;
    Scheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::uint64_t frame = 0;
    std::shared_ptr<RoutineState> child;
    bool done = false;
    bool cancelled = false;
    bool running = false;
    bool held = false;  // owner's scene not active yet: not started
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait_seconds(double s) {
    return {WaitKind::GameTime, s};
}
inline WaitAwaiter wait_real_seconds(double s) {
    return {WaitKind::RealTime, s};
}
inline WaitAwaiter next_frame() {
    return {WaitKind::NextFrame, 0};
}

using RoutineId = std::uint64_t;

}  // namespace fl
