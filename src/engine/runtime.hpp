#pragma once
// The runtime that hosts the game: objects, the frame loop, time, routines, scenes and the
// services the behaviours reach through it. One thread; other threads post closures.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/application.hpp"
#include "engine/game_object.hpp"
#include "engine/game_time.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/preference_store.hpp"
#include "engine/scheduler.hpp"
#include "engine/screen_overlay.hpp"

namespace fl {

class SceneManager;
class PhysicsWorld;
class UiEventSystem;

struct RuntimeOptions {
    std::string data_dir;          // empty: the per-user data folder
    bool in_memory_prefs = false;  // tests: no database file
    bool headless = true;
    bool log_to_stderr = true;

    // Preferences in memory, no stderr: what tests want.
    static RuntimeOptions for_tests() {
        RuntimeOptions o;
        o.in_memory_prefs = true;
        o.log_to_stderr = false;
        return o;
    }
};

class Runtime {
  public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Objects. During a scene build new objects go to the scene being built.
    GameObject* create(std::string name, GameObject* parent = nullptr);
    // Takes effect at the end of the frame (the object and its subtree).
    void destroy(GameObject* object);
    // Active objects only, in scene order.
    GameObject* find(std::string_view name) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    template <class T>
    T* find_component(bool include_inactive = false) const {
        for (auto& o : objects_) {
            if (o->destroy_pending_ || (!include_inactive && !o->active_in_hierarchy_)) continue;
            if (auto* t = o->get<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_components(bool include_inactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroy_pending_ || (!include_inactive && !o->active_in_hierarchy_)) continue;
            for (auto* t : o->get_all<T>()) out.push_back(t);
        }
        return out;
    }
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // What the scene build under way has made so far (creation order), for the scene file
    // reader and writer; a reader that refuses its file throws away what it made since `first`.
    const std::vector<std::unique_ptr<GameObject>>& staged_objects() const {
        return staged_objects_;
    }
    bool building_scene() const { return staging_; }
    void discard_staged_since(std::size_t first);
    // Runs `build` as a scene build would and throws away all it made (a file's trial read,
    // so a broken scene file is refused before the scene it would replace goes).
    void trial_build(const std::function<void()>& build);

    // One frame, with the real time that passed since the last one.
    void frame(double unscaled_dt);
    // Runs frames with a fixed step until the predicate holds or the frame budget ends.
    bool run_until(const std::function<bool()>& done, double step, std::uint64_t max_frames);

    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    void set_time_scale(float s) { time_.time_scale = s < 0 ? 0 : s; }

    // Services.
    Log& log() { return log_; }
    PreferenceStore& prefs() { return *prefs_; }
    Application& app() { return app_; }
    Input& input() { return input_; }
    Scheduler& scheduler() { return scheduler_; }
    SceneManager& scenes() { return *scenes_; }
    PhysicsWorld& physics() { return *physics_; }
    UiEventSystem& ui() { return *ui_; }
    bool headless() const { return options_.headless; }

    // "when the application quits" runs at the end of the frame, then the loop ends.
    void quit() { quit_requested_ = true; }
    bool quitting() const { return quit_done_; }

    // Structured events for the automation interface (one JSON object each).
    using EventSink = std::function<void(const nlohmann::ordered_json&)>;
    void set_event_sink(EventSink sink) { event_sink_ = std::move(sink); }
    void emit(nlohmann::ordered_json event);

    // Something to run once after every frame's updates, outside the behaviours (the bot).
    using FrameHook = std::function<void()>;
    void add_frame_hook(FrameHook hook) { frame_hooks_.push_back(std::move(hook)); }

    // Platform layers drawn above the game (ads, consent forms); not owned.
    void add_overlay(ScreenOverlay* overlay) { overlays_.push_back(overlay); }
    void remove_overlay(ScreenOverlay* overlay) { std::erase(overlays_, overlay); }

  private:
    friend class GameObject;
    friend class Behaviour;
    friend class SceneManager;

    void on_component_added(Behaviour& c);
    void on_activation_changed(GameObject& o, bool now_active);
    void activate_behaviour(Behaviour& b);
    void deactivate_behaviour(Behaviour& b);
    void flush_starts();
    void queue_start(Behaviour& b);
    void add_behaviour(Behaviour& b);
    template <class F>
    void each_behaviour(const std::vector<Behaviour*>& list, F&& f);
    void physics_step();
    void end_of_frame();
    void mark_destroyed(GameObject* o, std::vector<GameObject*>& order);
    void destroy_batch(const std::vector<GameObject*>& roots);
    void collect_destroyed();
    void destroy_roots(bool survivors_too);
    // Scene loads: destroy what does not survive, then hand staged objects to the scene.
    void unload_scene_objects();
    void begin_staging() { staging_ = true; }
    void end_staging() { staging_ = false; }
    void activate_staged();
    void discard_staged();

    RuntimeOptions options_;
    Log log_;
    GameTime time_;
    Application app_;
    Input input_;
    std::unique_ptr<PreferenceStore> prefs_;
    Scheduler scheduler_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<PhysicsWorld> physics_;
    std::unique_ptr<UiEventSystem> ui_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<GameObject>> staged_objects_;
    std::vector<Behaviour*> behaviours_;  // scene order; the destroyed leave at end of frame
    // The behaviours that define each per-frame step, in the same order, kept with it.
    // Update takes those with a late update too: it marks when late updates begin.
    std::vector<Behaviour*> fixed_updates_;
    std::vector<Behaviour*> updates_;
    std::vector<Behaviour*> late_updates_;
    std::vector<Behaviour*> pending_starts_;
    std::vector<GameObject*> pending_destroy_;
    std::vector<FrameHook> frame_hooks_;
    std::vector<ScreenOverlay*> overlays_;
    EventSink event_sink_;
    std::uint64_t next_object_id_ = 1;
    bool staging_ = false;
    bool quit_requested_ = false;
    bool quit_done_ = false;
};

}  // namespace fl
