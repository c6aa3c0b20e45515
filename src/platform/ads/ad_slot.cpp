/*
 * Holds one ad's state, creative and handlers behind a mutex. A load runs from begin_load to
 * finish_load, matched by a generation number; a show moves Loaded to Showing. Changes to what is
 * displayed take a new revision, which lets a layout see that it is out of date.
 */
#include "platform/ads/ad_slot.hpp"

#include <atomic>

namespace fl {

// One counter serves all slots, so no two changes share a number, even on different slots.
std::uint64_t AdSlot::next_revision() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t AdSlot::revision() const {
    std::lock_guard lock(mutex_);
    return revision_;
}

AdSlot::Banner AdSlot::banner() const {
    std::lock_guard lock(mutex_);
    return banner_.value_or(Banner{});
}

void AdSlot::set_handlers(const std::function<void(Handlers&)>& edit) {
    std::lock_guard lock(mutex_);
    if (!destroyed_) edit(handlers_);
}

AdSlot::State AdSlot::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

AdSlot::Snapshot AdSlot::snapshot() const {
    std::lock_guard lock(mutex_);
    return {state_, destroyed_, banner_ && banner_->hidden, creative_};
}

AdEvent AdSlot::event() const {
    std::lock_guard lock(mutex_);
    return {unit_id_, std::string(format_name(format_)), creative_ ? creative_->id : ""};
}

void AdSlot::set_hidden(bool hidden) {
    std::lock_guard lock(mutex_);
    if (banner_) banner_->hidden = hidden;
    revision_ = next_revision();
}

std::uint64_t AdSlot::begin_load() {
    std::lock_guard lock(mutex_);
    state_ = State::Loading;
    creative_.reset();
    revision_ = next_revision();
    return ++generation_;
}

bool AdSlot::finish_load(std::uint64_t generation, const AdCreative* creative) {
    std::lock_guard lock(mutex_);
    // A late answer is dropped: if a second begin_load raised the generation from 1 to 2, the
    // answer for 1 changes nothing.
    if (destroyed_ || generation != generation_ || state_ != State::Loading) return false;
    state_ = creative ? State::Loaded : State::Failed;
    if (creative) creative_ = *creative;
    revision_ = next_revision();
    return true;
}

// Check and change happen under one lock, so of two callers only one gets the ad.
std::optional<AdError> AdSlot::begin_show() {
    std::lock_guard lock(mutex_);
    switch (state_) {
        case State::Loaded:
            state_ = State::Showing;
            revision_ = next_revision();
            return std::nullopt;
        case State::Showing:
        case State::Spent:
            return AdError(AdErrorCode::AlreadyUsed,
                           "The ad has already been shown; load a new one");
        default:
            return AdError(AdErrorCode::NotReady, "The ad is not loaded yet");
    }
}

void AdSlot::set_state(State s) {
    std::lock_guard lock(mutex_);
    state_ = s;
    revision_ = next_revision();
}

void AdSlot::deliver(const std::function<void(const Handlers&)>& call) {
    Handlers copy;
    {
        std::lock_guard lock(mutex_);
        if (destroyed_) return;
        // Counted under the same lock as the destroyed check, so destroy() either stops this call
        // or waits for it.
        ++delivering_;
        copy = handlers_;
    }
    // Outside the lock: a handler may call back into its own ad.
    call(copy);
    {
        std::lock_guard lock(mutex_);
        --delivering_;
    }
    idle_.notify_all();
}

// Without the flag, returns only when no handler is running. A call from inside a handler must
// pass true, or it would wait for itself.
void AdSlot::destroy(bool on_worker_thread) {
    Handlers gone;
    std::unique_lock lock(mutex_);
    destroyed_ = true;
    ++generation_;
    revision_ = next_revision();
    gone = std::move(handlers_);
    handlers_ = {};
    if (!on_worker_thread) idle_.wait(lock, [this] { return delivering_ == 0; });
    lock.unlock();
    // `gone` may hold the owner's captures; released outside the lock.
}

bool AdSlot::destroyed() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

}  // namespace fl
