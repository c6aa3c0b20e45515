/*
 * Counts the callbacks running inside a scope, in total and per thread, so closing it can wait for
 * other threads without waiting for itself. The total is guarded by the state's mutex, while the
 * per-thread list needs no lock.
 */
#include "platform/ads/callback_scope.hpp"

#include <algorithm>
#include <vector>

namespace fl {

namespace {
// The scopes whose callbacks this thread is inside, so a callback may close its own scope.
thread_local std::vector<std::pair<const void*, int>> t_inside;
}  // namespace

int& CallbackScope::depth_on_this_thread(const State* s) {
    for (auto& [state, depth] : t_inside)
        if (state == s) return depth;
    t_inside.emplace_back(s, 0);
    return t_inside.back().second;
}

CallbackScope::Entry::Entry(State& s) : state(s) {
    std::lock_guard lock(s.mutex);
    if (!s.open) return;
    admitted = true;
    ++s.running;
    ++depth_on_this_thread(&s);
}

CallbackScope::Entry::~Entry() {
    if (!admitted) return;
    {
        std::lock_guard lock(state.mutex);
        --state.running;
        if (--depth_on_this_thread(&state) == 0)
            std::erase_if(t_inside, [this](auto& e) { return e.first == &state; });
    }
    state.done.notify_all();
}

void CallbackScope::cancel() {
    std::unique_lock lock(state_->mutex);
    state_->open = false;
    int mine = 0;
    for (auto& [state, depth] : t_inside)
        if (state == state_.get()) mine = depth;
    // If a callback cancels its own scope while another thread is inside too, running is 2 and
    // mine is 1, so the wait ends when the other leaves.
    state_->done.wait(lock, [&] { return state_->running <= mine; });
}

bool CallbackScope::open() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

}  // namespace fl
