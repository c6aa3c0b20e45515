/*
 * Steps coroutine routines and timed calls on behalf of their owners. A new routine runs at once
 * to its first wait, where an awaiter writes into its RoutineState what it waits for; later passes
 * of resume_due() ask due() and resume the ones that are ready. Stopping goes through kill(), and
 * resume_due() sweeps out finished entries. Work started under a staged object stays held until
 * release_held() finds the object no longer staged.
 */
#include "engine/scheduler.hpp"

#include <algorithm>

#include "engine/game_object.hpp"
#include "engine/log.hpp"

namespace fl {

void Routine::promise_type::unhandled_exception() {
    // Logging without rethrowing ends only this routine: the coroutine goes on to its final
    // suspend point instead of throwing out of resume() into the pass.
    if (!state || !state->scheduler) return;
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        state->scheduler->log().error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        state->scheduler->log().error("routine stopped by an unknown exception");
    }
}

bool ChildAwaiter::await_suspend(Routine::Handle parent) {
    RoutineState* ps = parent.promise().state;
    // This runs the child to its first wait before the parent has suspended. Returning false below
    // lets the parent go straight on; otherwise the shared pointer keeps the child's state
    // readable for due() even after the list has dropped it.
    auto cs = ps->scheduler->start_state(ps->owner, std::move(child));
    if (!cs || cs->done || cs->cancelled) return false;  // finished at once: carry on
    ps->wait = WaitKind::Child;
    ps->child = cs;
    return true;
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    const GameTime& t = s->scheduler->time();
    s->wait = kind;
    // Every wait lasts into a later frame's pass, even a wait of no time at all.
    s->frame = t.frame_count;
    switch (kind) {
        case WaitKind::GameTime:
            s->until = t.time + seconds;
            break;
        case WaitKind::RealTime:
            s->until = t.unscaled_time + seconds;
            break;
        default:
            break;
    }
}

Scheduler::~Scheduler() {
    for (auto& s : routines_) kill(*s);
}

void Scheduler::kill(RoutineState& s) {
    // A routine awaiting a child takes the child with it.
    if (auto child = std::move(s.child)) kill(*child);
    s.cancelled = true;
    // A coroutine must not be destroyed while it executes, so a running one is only flagged and
    // resume() destroys it once it suspends. Emptying the handle makes a second kill harmless, as
    // when a child is reached both through its parent and through the list.
    if (s.handle && !s.running) {
        s.handle.destroy();
        s.handle = {};
    }
}

OwnerLife Scheduler::life_of(const Behaviour* owner) {
    const GameObject* o = owner ? owner->game_object() : nullptr;
    return o ? OwnerLife{o->lifetime(), true} : OwnerLife{};
}

bool Scheduler::held(const Behaviour* owner) {
    const GameObject* o = owner ? owner->game_object() : nullptr;
    return o && o->staged();
}

std::shared_ptr<RoutineState> Scheduler::start_state(Behaviour* owner, Routine routine) {
    auto h = routine.release();
    if (!h) return nullptr;
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->owner = owner;
    s->owner_life = life_of(owner);
    s->scheduler = this;
    s->id = next_id_++;
    // The awaiters read this pointer, so it must be set before the first resume. Listing the state
    // before that resume also lets the routine be stopped from inside its own first step.
    h.promise().state = s.get();
    routines_.push_back(s);
    if (held(owner)) {
        s->held = true;
        return s;
    }
    resume(*s);
    return s;
}

RoutineId Scheduler::start(Behaviour* owner, Routine routine) {
    auto s = start_state(owner, std::move(routine));
    return s && !s->done ? s->id : 0;
}

void Scheduler::resume(RoutineState& s) {
    s.wait = WaitKind::None;
    s.child.reset();
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.handle.done()) s.done = true;
    if (s.done || s.cancelled) {
        s.handle.destroy();
        s.handle = {};
        s.done = true;
    }
}

bool Scheduler::due(const RoutineState& s) const {
    switch (s.wait) {
        case WaitKind::GameTime:
            // Both tests must hold: a wait of 0 seconds begun in frame 40 has its time reached
            // already, yet is due only from frame 41.
            return time_.frame_count > s.frame && time_.reached(s.until);
        case WaitKind::RealTime:
            return time_.frame_count > s.frame && time_.reached_unscaled(s.until);
        case WaitKind::NextFrame:
            return time_.frame_count > s.frame;
        case WaitKind::Child:
            // A child is listed after its parent, so when it ends during a pass the parent has
            // already been checked and goes on in the next pass.
            return !s.child || s.child->done || s.child->cancelled;
        case WaitKind::None:
            return true;
    }
    return true;
}

void Scheduler::stop(RoutineId id) {
    for (auto& s : routines_)
        if (s->id == id) kill(*s);
}

void Scheduler::stop_all(const Behaviour* owner) {
    for (auto& s : routines_)
        if (s->owner == owner) kill(*s);
}

std::size_t Scheduler::running_count() const {
    return static_cast<std::size_t>(std::count_if(
        routines_.begin(), routines_.end(), [](auto& s) { return !s->done && !s->cancelled; }));
}

void Scheduler::invoke(Behaviour* owner, std::string name, double delay, double repeat,
                       std::function<void()> fn) {
    bool hold = held(owner);
    calls_.push_back({owner, life_of(owner), std::move(name), hold ? delay : time_.time + delay,
                      repeat, std::move(fn)});
    calls_.back().held = hold;
}

void Scheduler::cancel_invoke(const Behaviour* owner, const std::string* name) {
    for (auto& c : calls_)
        if (c.owner == owner && (!name || c.name == *name)) c.cancelled = true;
}

bool Scheduler::is_invoking(const Behaviour* owner, const std::string* name) const {
    return std::any_of(calls_.begin(), calls_.end(), [&](const DelayedCall& c) {
        return !c.cancelled && c.owner == owner && !c.owner_life.gone() &&
               (!name || c.name == *name);
    });
}

void Scheduler::forget(const Behaviour* owner) {
    stop_all(owner);
    cancel_invoke(owner);
}

void Scheduler::resume_due() {
    // Routines started during the pass already ran to their first wait; they wait for the next.
    const std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The copied pointer keeps the state alive and in place if the routine starts others and
        // the vector grows.
        auto s = routines_[i];
        if (s->done || s->cancelled || !s->handle) continue;
        if (s->owner_life.gone()) {
            kill(*s);
            continue;
        }
        if (!s->held && due(*s)) resume(*s);
    }
    std::erase_if(routines_, [](auto& s) { return s->done || (s->cancelled && !s->running); });

    const std::size_t m = calls_.size();
    for (std::size_t i = 0; i < m; ++i) {
        if (calls_[i].cancelled) continue;
        if (calls_[i].owner_life.gone()) {
            calls_[i].cancelled = true;
            continue;
        }
        if (calls_[i].held || !time_.reached(calls_[i].due)) continue;
        auto fn = calls_[i].fn;  // the call may add calls and move the vector
        if (calls_[i].repeat > 0) {
            // Counted from the planned time, not the current one, so late frames cause no drift:
            // due at 2.0 with repeat 0.5 and run at 2.1, it is next due at 2.5.
            calls_[i].due += calls_[i].repeat;
        } else {
            // Marked before the call runs, so is_invoking() no longer counts it and the function
            // may schedule the same name again.
            calls_[i].cancelled = true;
        }
        fn();
    }
    std::erase_if(calls_, [](auto& c) { return c.cancelled; });
}

void Scheduler::release_held() {
    // By index: a routine may start others as it runs to its first wait.
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (!s->held || s->cancelled) continue;
        // This check comes before held(), which reads through the raw owner pointer.
        if (s->owner_life.gone()) {
            kill(*s);
            continue;
        }
        if (held(s->owner)) continue;
        s->held = false;
        const GameObject* o = s->owner->game_object();
        if (!o->active_in_hierarchy() || o->destroyed()) {
            kill(*s);  // it would have ended with its object
        } else {
            resume(*s);
        }
    }
    for (auto& c : calls_) {
        if (!c.held || c.cancelled) continue;
        if (c.owner_life.gone()) {
            c.cancelled = true;
            continue;
        }
        if (held(c.owner)) continue;
        c.held = false;
        // Until now due was a bare delay: 3 seconds released at time 10 becomes 13.
        c.due += time_.time;
    }
}

}  // namespace fl
