/*
 * Carries out what a behaviour asks of its object and runtime: switching on and off, timed
 * routines and delayed calls. The scheduler is reached through the object and files work under the
 * behaviour's pointer. Without an object, stops and cancels do nothing, while starts print a
 * warning and are dropped.
 */
#include "engine/behaviour.hpp"

#include <cstdio>

#include "engine/runtime.hpp"

namespace fl {

// Needs an object: object_ is not checked here, so callers test it first where it may be null.
Runtime& Behaviour::runtime() const {
    return object_->runtime();
}

bool Behaviour::is_active_and_enabled() const {
    return enabled_ && object_ && object_->active_in_hierarchy() && !object_->destroyed();
}

void Behaviour::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // On no object, or while staged, not yet awoken or inactive, only the flag changes and no
    // callback runs.
    if (!object_ || object_->staged_ || !awoken_ || !object_->active_in_hierarchy()) return;
    Runtime& rt = runtime();
    if (on) {
        rt.activate_behaviour(*this);
    } else if (enable_delivered_) {
        // on_disable is sent only to match a delivered on_enable. The flag drops before the call,
        // so toggling from inside on_disable does not send it twice for one on_enable.
        enable_delivered_ = false;
        on_disable();
    }
}

Scheduler* Behaviour::scheduler() const {
    return object_ ? &object_->runtime().scheduler() : nullptr;
}

RoutineId Behaviour::start_routine(Routine routine) {
    if (!object_) {
        // No object, so no runtime whose log could take the warning.
        std::fprintf(stderr, "[warning] routine not started: the behaviour is on no object\n");
        return 0;
    }
    // Only the object's state matters here; a disabled behaviour on an active object can still
    // start a routine.
    if (!object_->active_in_hierarchy() || object_->destroyed()) {
        runtime().log().warning("routine not started: object '" + object_->name + "' is inactive");
        return 0;
    }
    return runtime().scheduler().start(this, std::move(routine));
}

void Behaviour::stop_routine(RoutineId id) {
    if (auto* s = scheduler()) s->stop(id);
}
void Behaviour::stop_all_routines() {
    if (auto* s = scheduler()) s->stop_all(this);
}

void Behaviour::schedule(std::string name, double delay, double repeat, std::function<void()> fn) {
    auto* s = scheduler();
    if (!s) {
        std::fprintf(stderr, "[warning] delayed call '%s' not set: the behaviour is on no object\n",
                     name.c_str());
        return;
    }
    s->invoke(this, std::move(name), delay, repeat, std::move(fn));
}

void Behaviour::invoke(std::string name, double delay, std::function<void()> fn) {
    schedule(std::move(name), delay, 0, std::move(fn));
}

void Behaviour::invoke_repeating(std::string name, double first_delay, double rate,
                                 std::function<void()> fn) {
    // A repeat of 0 is what invoke() passes for a single call, so a rate of zero or less becomes a
    // tiny positive one.
    schedule(std::move(name), first_delay, rate > 0 ? rate : 0.0001, std::move(fn));
}

void Behaviour::cancel_invoke() {
    if (auto* s = scheduler()) s->cancel_invoke(this);
}
void Behaviour::cancel_invoke(const std::string& name) {
    // The name narrows the cancel to calls of that name; the overload without it passes none.
    if (auto* s = scheduler()) s->cancel_invoke(this, &name);
}
bool Behaviour::is_invoking() const {
    auto* s = scheduler();
    return s && s->is_invoking(this);
}
bool Behaviour::is_invoking(const std::string& name) const {
    auto* s = scheduler();
    return s && s->is_invoking(this, &name);
}

}  // namespace fl
