/*
 * Keeps the table of registered scenes and carries out loads, which are noted when asked for and
 * take effect in end_of_frame. A plain load leaves its index in pending_index_, and build_sync
 * later runs the builder and its steps in one go. A background load calls its builder at once,
 * waits in async_, and is worked off a step at a time by run_step. Both ways end in finish, which
 * unloads the old scene's objects, switches the active scene, activates the staged objects and
 * tells the observers.
 */
#include "engine/scene_manager.hpp"

#include <nlohmann/json.hpp>

#include "engine/runtime.hpp"

namespace fl {

int SceneManager::register_scene(std::string name, SceneBuilder builder) {
    scenes_.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(scenes_.size()) - 1;
}

// Names are not checked for duplicates on registration; the first scene registered under a name is
// the one found.
int SceneManager::index_of(const std::string& name) const {
    for (std::size_t i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::string& SceneManager::name_of(int index) const {
    // Static, so the reference returned for a bad index stays valid after the call.
    static const std::string none;
    return index >= 0 && index < scene_count() ? scenes_[static_cast<std::size_t>(index)].name
                                               : none;
}

void SceneManager::load(const std::string& name) {
    int i = index_of(name);
    if (i < 0) {
        runtime_.log().error("Scene '" + name + "' couldn't be loaded: it is not in the build");
        return;
    }
    load(i);
}

void SceneManager::load(int index) {
    if (index < 0 || index >= scene_count()) {
        runtime_.log().error("Scene with build index " + std::to_string(index) +
                             " couldn't be loaded: it is not in the build");
        return;
    }
    // Overwrites an earlier request, so the last load of a frame is the one that happens.
    pending_index_ = index;
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(const std::string& name) {
    int i = index_of(name);
    if (i < 0) {
        runtime_.log().error("Scene '" + name + "' couldn't be loaded: it is not in the build");
        return nullptr;
    }
    return load_async(i);
}

std::shared_ptr<AsyncLoad> SceneManager::load_async(int index) {
    if (index < 0 || index >= scene_count()) {
        runtime_.log().error("Scene with build index " + std::to_string(index) +
                             " couldn't be loaded: it is not in the build");
        return nullptr;
    }
    auto l = std::make_shared<AsyncLoad>();
    l->name_ = scenes_[static_cast<std::size_t>(index)].name;
    l->index_ = index;
    l->build_ = std::make_unique<SceneBuild>(runtime_);
    // Only queues steps, but has to run here: the total weight below is needed before the first
    // step.
    scenes_[static_cast<std::size_t>(index)].builder(*l->build_);
    for (auto& s : l->build_->steps_) l->total_weight_ += s.weight;
    async_.push_back(l);
    return l;
}

std::vector<double> AsyncLoad::step_weights() const {
    std::vector<double> out;
    if (build_)
        for (const auto& s : build_->steps_) out.push_back(s.weight);
    return out;
}

bool SceneManager::run_step(AsyncLoad& l) {
    auto& steps = l.build_->steps_;
    if (l.next_step_ >= steps.size()) {
        l.progress_ = 0.9f;  // nothing to build is built
        return true;
    }
    auto& s = steps[l.next_step_++];
    runtime_.begin_staging();
    s.fn();
    runtime_.end_staging();
    l.done_weight_ += s.weight;
    // With weights 1 and 3 the first step gives 0.9 * 1 / 4 = 0.225.
    l.progress_ =
        l.total_weight_ > 0 ? static_cast<float>(0.9 * l.done_weight_ / l.total_weight_) : 0.9f;
    if (l.next_step_ >= steps.size()) l.progress_ = 0.9f;
    return l.next_step_ >= steps.size();
}

void SceneManager::build_sync(int index) {
    SceneBuild b(runtime_);
    scenes_[static_cast<std::size_t>(index)].builder(b);
    runtime_.begin_staging();
    for (auto& s : b.steps_) s.fn();
    runtime_.end_staging();
}

void SceneManager::finish(int index) {
    runtime_.unload_scene_objects();
    active_index_ = index;
    active_name_ = scenes_[static_cast<std::size_t>(index)].name;
    runtime_.activate_staged();
    runtime_.emit({{"event", "scene"}, {"name", active_name_}});
    for (auto& fn : loaded_) fn(active_name_);
}

void SceneManager::end_of_frame() {
    if (pending_index_ >= 0) {
        int index = pending_index_;
        // Cleared before building, so a load asked for by a step or an observer is kept for the
        // next frame.
        pending_index_ = -1;
        // A plain load wins over background loads still building or held: their objects
        // are thrown away, so none of them is done.
        for (auto& l : async_) l->cancelled_ = true;
        async_.clear();
        runtime_.discard_staged();
        build_sync(index);
        finish(index);
        return;
    }
    if (async_.empty()) return;
    // One step of the oldest background load per frame; activation in load order.
    auto l = async_.front();
    bool built = run_step(*l);
    // While activation is held the load stays at the front: run_step returns true again each
    // frame, and later loads wait behind it.
    if (built && l->allow_scene_activation) {
        async_.erase(async_.begin());
        finish(l->index_);
        l->progress_ = 1;
        l->done_ = true;
    }
}

}  // namespace fl
