#pragma once
// Base of every component. The runtime calls the lifecycle steps in scene order:
// awake (once, on the first activation), on_enable, start (once, before the first update),
// update, late_update, fixed_update (each physics step), on_trigger_enter, on_mouse_drag /
// on_mouse_up, on_disable, on_destroy and on_application_quit.
// late_update starts from the frame of the first update. Whatever ends a tree (destroy, a
// scene unload, the runtime's teardown after the quit frame) disables all of it first, then
// destroys it, children before parents each time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <type_traits>

#include "engine/behaviour_pool.hpp"
#include "engine/routine.hpp"

namespace fl {

class GameObject;
class Runtime;
class Collider;
class Scheduler;

class Behaviour {
  public:
    Behaviour() = default;
    virtual ~Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    // Made side by side (see BehaviourPool); over-aligned ones keep the usual allocation.
    static void* operator new(std::size_t size) { return BehaviourPool::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        BehaviourPool::release(p, size);
    }
    static void* operator new(std::size_t size, std::align_val_t a) {
        return ::operator new(size, a);
    }
    static void operator delete(void* p, std::size_t, std::align_val_t a) noexcept {
        ::operator delete(p, a);
    }

    GameObject& object() const { return *object_; }
    GameObject* game_object() const { return object_; }
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool on);
    bool is_active_and_enabled() const;

    // Lifecycle steps; override what the behaviour needs.
    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void late_update() {}
    virtual void fixed_update() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_mouse_drag() {}
    virtual void on_mouse_up() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_application_quit() {}

    // Timed routines end when the object is deactivated or destroyed.
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // Delayed calls in game time; they survive deactivation, end with destruction.
    void invoke(std::string name, double delay, std::function<void()> fn);
    void invoke_repeating(std::string name, double first_delay, double rate,
                          std::function<void()> fn);
    void cancel_invoke();
    void cancel_invoke(const std::string& name);
    bool is_invoking() const;
    bool is_invoking(const std::string& name) const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

  private:
    friend class GameObject;
    friend class Runtime;
    // Null while the behaviour is on no object.
    Scheduler* scheduler() const;
    void schedule(std::string name, double delay, double repeat, std::function<void()> fn);

    // The per-frame steps a class defines, read from its type when it is added: the frame
    // calls each step only on the behaviours that have it.
    enum Step : std::uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4 };
    template <class T>
    static constexpr std::uint8_t steps_of() {
        using Inherited = void (Behaviour::*)();
        return (std::is_same_v<decltype(&T::fixed_update), Inherited> ? 0 : kFixedUpdate) |
               (std::is_same_v<decltype(&T::update), Inherited> ? 0 : kUpdate) |
               (std::is_same_v<decltype(&T::late_update), Inherited> ? 0 : kLateUpdate);
    }

    GameObject* object_ = nullptr;
    std::uint8_t steps_ = 0;
    // Its object is active in the hierarchy and not on its way out; kept here so that the
    // frame's passes read nothing of the object for a behaviour that does not run.
    bool live_ = false;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool start_queued_ = false;
    bool updated_ = false;           // had its first update: from then on it gets late updates
    bool enable_delivered_ = false;  // on_enable ran and no on_disable since
};

}  // namespace fl
