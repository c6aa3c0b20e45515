#pragma once
// Runs the timed routines and delayed calls of every behaviour of a runtime.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/game_time.hpp"
#include "engine/routine.hpp"

namespace fl {

class Log;

class Scheduler {
  public:
    Scheduler(const GameTime& time, Log& log) : time_(time), log_(log) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine up to its first wait; returns its id (0 when it ended at once).
    RoutineId start(Behaviour* owner, Routine routine);
    std::shared_ptr<RoutineState> start_state(Behaviour* owner, Routine routine);
    void stop(RoutineId id);
    void stop_all(const Behaviour* owner);
    std::size_t running_count() const;

    void invoke(Behaviour* owner, std::string name, double delay, double repeat,
                std::function<void()> fn);
    void cancel_invoke(const Behaviour* owner, const std::string* name = nullptr);
    bool is_invoking(const Behaviour* owner, const std::string* name = nullptr) const;

    // Resumes what is due this frame: routines first, then delayed calls.
    void resume_due();
    // Ends everything an owner has, used when it is destroyed.
    void forget(const Behaviour* owner);
    // What the build of a held scene starts waits, unstarted and with its delays not yet
    // counting, until the scene is activated; this starts what was held for an active scene.
    void release_held();

    const GameTime& time() const { return time_; }
    Log& log() { return log_; }

  private:
    struct DelayedCall {
        Behaviour* owner;
        OwnerLife owner_life;
        std::string name;
        double due;
        double repeat;  // <= 0: once
        std::function<void()> fn;
        bool cancelled = false;
        bool held = false;  // due holds the delay until released
    };
    void resume(RoutineState& s);
    static void kill(RoutineState& s);
    bool due(const RoutineState& s) const;
    static OwnerLife life_of(const Behaviour* owner);
    static bool held(const Behaviour* owner);

    const GameTime& time_;
    Log& log_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<DelayedCall> calls_;
    std::uint64_t next_id_ = 1;
};

}  // namespace fl
