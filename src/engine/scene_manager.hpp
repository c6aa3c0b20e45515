#pragma once
// Scenes by name and build index. A scene is built by a builder function that queues its
// work as steps; a background load runs one step per frame so its progress is real.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fl {

class Runtime;

// Handed to a scene builder: queue the work of the build as weighted steps.
class SceneBuild {
  public:
    explicit SceneBuild(Runtime& rt) : runtime(rt) {}
    Runtime& runtime;
    void step(std::function<void()> fn, double weight = 1.0) {
        steps_.push_back({std::move(fn), weight});
    }

  private:
    friend class SceneManager;
    friend class AsyncLoad;
    struct Step {
        std::function<void()> fn;
        double weight;
    };
    std::vector<Step> steps_;
};

using SceneBuilder = std::function<void(SceneBuild&)>;

// The handle of a background load.
class AsyncLoad {
  public:
    // 0..0.9 while building, held at 0.9 until activation is allowed, then 1.
    float progress() const { return progress_; }
    bool is_done() const { return done_; }
    // Thrown away by a plain load before activation: never done, progress stays put.
    bool is_cancelled() const { return cancelled_; }
    bool allow_scene_activation = true;
    const std::string& scene_name() const { return name_; }
    // The build's steps: how many have run, and each one's weight.
    std::size_t steps_run() const { return next_step_; }
    std::vector<double> step_weights() const;

  private:
    friend class SceneManager;
    std::string name_;
    int index_ = -1;
    float progress_ = 0;
    bool done_ = false;
    bool cancelled_ = false;
    std::unique_ptr<SceneBuild> build_;
    std::size_t next_step_ = 0;
    double total_weight_ = 0, done_weight_ = 0;
};

class SceneManager {
  public:
    explicit SceneManager(Runtime& rt) : runtime_(rt) {}

    // Build index = order of registration.
    int register_scene(std::string name, SceneBuilder builder);
    int scene_count() const { return static_cast<int>(scenes_.size()); }
    int index_of(const std::string& name) const;
    const std::string& name_of(int index) const;

    // Take effect at the end of the frame. Unknown scenes log an error and change nothing.
    void load(const std::string& name);
    void load(int build_index);
    std::shared_ptr<AsyncLoad> load_async(const std::string& name);
    std::shared_ptr<AsyncLoad> load_async(int build_index);

    const std::string& active_name() const { return active_name_; }
    int active_index() const { return active_index_; }
    bool load_pending() const { return pending_index_ >= 0 || !async_.empty(); }
    int pending_index() const { return pending_index_; }

    // Called by the runtime at the end of every frame.
    void end_of_frame();

    // Observers of finished loads (scene name).
    void on_loaded(std::function<void(const std::string&)> fn) { loaded_.push_back(std::move(fn)); }

  private:
    void build_sync(int index);
    void finish(int index);
    bool run_step(AsyncLoad& l);

    Runtime& runtime_;
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    std::vector<Entry> scenes_;
    std::string active_name_;
    int active_index_ = -1;
    int pending_index_ = -1;
    std::vector<std::shared_ptr<AsyncLoad>> async_;
    std::vector<std::function<void(const std::string&)>> loaded_;
};

// Cross-scene singletons: the first object registers and survives loads; a later copy
// destroys its own object. Returns whether `self` is the one.
template <class T>
bool claim_singleton(T*& slot, T* self);

}  // namespace fl

#include "engine/runtime.hpp"

namespace fl {
template <class T>
bool claim_singleton(T*& slot, T* self) {
    if (slot == nullptr || slot == self) {
        slot = self;
        self->object().dont_destroy_on_load();
        return true;
    }
    self->runtime().destroy(self->game_object());
    return false;
}
}  // namespace fl
