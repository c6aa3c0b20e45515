/*
 * Owns the game objects and drives them through a frame: posted closures, overlays, fixed physics
 * steps, UI, updates, routines, late updates, hooks and then clean-up, with queued starts flushed
 * in between. The passes walk lists of raw behaviour pointers, so destruction asked for inside a
 * callback is only queued. Objects queued that way are freed in the clean-up, once the lists have
 * dropped their behaviours. Objects of a scene being built wait in a separate staged list, without
 * callbacks, until they are activated together.
 */
#include "engine/runtime.hpp"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "engine/physics_world.hpp"
#include "engine/scene_manager.hpp"
#include "engine/ui_event_system.hpp"

namespace fl {

namespace {
std::string prefs_path(const RuntimeOptions& o, const std::string& dir) {
    if (o.in_memory_prefs) return "";
    return dir + "/prefs.sqlite3";
}
}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)), app_(log_), scheduler_(time_, log_) {
    log_.set_stderr(options_.log_to_stderr);
    std::string dir =
        options_.data_dir.empty() ? Application::default_data_dir() : options_.data_dir;
    if (!options_.in_memory_prefs) {
        // With the error code overload a folder that cannot be made does not throw, and
        // construction goes on.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    app_.set_data_dir(dir);
    app_.set_links_enabled(!options_.headless);
    prefs_ = std::make_unique<PreferenceStore>(prefs_path(options_, dir), log_);
    scenes_ = std::make_unique<SceneManager>(*this);
    physics_ = std::make_unique<PhysicsWorld>(*this);
    ui_ = std::make_unique<UiEventSystem>(*this);
}

Runtime::~Runtime() {
    // Every object, survivors included, gets the steps of an unload, so that what a disable
    // or destroy step clears (instance fields, registries) never outlives its object.
    discard_staged();
    destroy_roots(true);
    // Left only if destroy steps kept making objects: routines first, they point into
    // behaviours.
    for (auto& o : objects_)
        for (auto& c : o->components_) scheduler_.forget(c.get());
    // These lists point into the objects, so they are emptied before the objects are freed.
    behaviours_.clear();
    fixed_updates_.clear();
    updates_.clear();
    late_updates_.clear();
    // The services still exist at this point; component destructors such as RigidBody's call into
    // the physics world.
    objects_.clear();
}

void Runtime::emit(nlohmann::ordered_json event) {
    if (event_sink_) event_sink_(event);
}

GameObject* Runtime::create(std::string name, GameObject* parent) {
    auto o = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* raw = o.get();
    raw->id_ = next_object_id_++;
    // Remembers which list holds the object: a staged one gets no callbacks until activate_staged
    // clears the flag.
    raw->staged_ = staging_;
    // Made under an object on its way out: it goes with it.
    if (parent && parent->destroy_pending_) pending_destroy_.push_back(raw);
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
        raw->active_in_hierarchy_ = parent->active_in_hierarchy_;
    }
    (staging_ ? staged_objects_ : objects_).push_back(std::move(o));
    return raw;
}

void Runtime::destroy(GameObject* o) {
    if (!o || o->destroy_pending_) return;
    // The pending flag is not set until the batch is processed, so an object destroyed twice in a
    // frame is queued twice; destroy_batch skips the second entry.
    pending_destroy_.push_back(o);
}

GameObject* Runtime::find(std::string_view name) const {
    // Staged objects are in another list, so a lookup during a scene build does not see what is
    // being built.
    for (auto& o : objects_)
        if (o->active_in_hierarchy_ && !o->destroy_pending_ && o->name == name) return o.get();
    return nullptr;
}

GameObject* Runtime::find_with_tag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->active_in_hierarchy_ && !o->destroy_pending_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Runtime::find_all_with_tag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->active_in_hierarchy_ && !o->destroy_pending_ && o->tag == tag)
            out.push_back(o.get());
    return out;
}

void Runtime::on_component_added(Behaviour& c) {
    GameObject& o = *c.object_;
    if (o.staged_) return;  // registered when its scene activates
    add_behaviour(c);
    if (o.active_in_hierarchy_ && !o.destroy_pending_) activate_behaviour(c);
}

// Call once per behaviour: nothing here looks for duplicates, and a second entry would run its
// steps twice per frame.
void Runtime::add_behaviour(Behaviour& b) {
    behaviours_.push_back(&b);
    if (b.steps_ & Behaviour::kFixedUpdate) fixed_updates_.push_back(&b);
    if (b.steps_ & (Behaviour::kUpdate | Behaviour::kLateUpdate)) updates_.push_back(&b);
    if (b.steps_ & Behaviour::kLateUpdate) late_updates_.push_back(&b);
}

// May be called repeatedly: awake runs once, even for a disabled component, and on_enable once per
// enabled period. Each flag is set before its callback, so a callback that leads back here does
// not repeat it. The conditions for on_enable are read after awake, which may have switched the
// component or its object off.
void Runtime::activate_behaviour(Behaviour& b) {
    if (b.object_->destroy_pending_) return;  // a disable step of its teardown woke it
    if (!b.awoken_) {
        b.awoken_ = true;
        b.awake();
    }
    if (b.enabled_ && !b.enable_delivered_ && b.object_->active_in_hierarchy_) {
        b.enable_delivered_ = true;
        b.on_enable();
        if (!b.started_) queue_start(b);
    }
}

// on_disable is delivered only to answer an earlier on_enable, but the routines are stopped either
// way.
void Runtime::deactivate_behaviour(Behaviour& b) {
    if (b.enable_delivered_) {
        b.enable_delivered_ = false;
        b.on_disable();
    }
    scheduler_.stop_all(&b);
}

void Runtime::on_activation_changed(GameObject& o, bool now_active) {
    if (o.staged_) return;
    // By index, because a callback may add components and reallocate the list. A component added
    // that way may already have been activated; the flags make the second call harmless.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Behaviour& b = *o.components_[i];
        if (now_active) {
            activate_behaviour(b);
        } else {
            deactivate_behaviour(b);
        }
    }
    physics_->on_active_changed(o, now_active);
}

void Runtime::queue_start(Behaviour& b) {
    // Together the two flags keep a behaviour from being in the queue twice or started twice.
    if (b.start_queued_ || b.started_) return;
    b.start_queued_ = true;
    pending_starts_.push_back(&b);
}

void Runtime::flush_starts() {
    while (!pending_starts_.empty()) {
        std::vector<Behaviour*> batch;
        // A start may queue further starts. They land in the emptied member list and run in the
        // next round of this same flush: if A's start enables B, B starts before the flush
        // returns.
        batch.swap(pending_starts_);
        for (Behaviour* b : batch) {
            // Cleared before the checks, so that a behaviour skipped here can be queued again.
            b->start_queued_ = false;
            if (b->started_ || !b->enabled_ || !b->object_->active_in_hierarchy_ ||
                b->object_->destroy_pending_)
                continue;  // queued again when it is next enabled
            b->started_ = true;
            b->start();
        }
    }
}

template <class F>
void Runtime::each_behaviour(const std::vector<Behaviour*>& list, F&& f) {
    // By index and up to today's size: what a step adds waits for the next pass.
    const std::size_t n = list.size();
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        // Checked right before each call, so a behaviour disabled or marked destroyed by an
        // earlier one in the same pass is skipped.
        if (b->started_ && b->enabled_ && b->live_) f(*b);
    }
}

void Runtime::physics_step() {
    time_.in_fixed_step = true;
    float frame_delta = time_.delta_time;
    // Fixed updates read the same delta_time field as ordinary ones, so it holds the fixed step
    // during this call and gets the frame's value back afterwards.
    time_.delta_time = time_.fixed_delta_time;
    each_behaviour(fixed_updates_, [](Behaviour& b) { b.fixed_update(); });
    // Starts queued by the fixed updates run before the simulation moves; the second flush takes
    // those queued during the step.
    flush_starts();
    physics_->step(time_.fixed_delta_time);
    flush_starts();
    time_.delta_time = frame_delta;
    time_.in_fixed_step = false;
}

void Runtime::frame(double unscaled_dt) {
    if (quit_done_) return;
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(unscaled_dt >= 0)) unscaled_dt = 0;
    ++time_.frame_count;
    time_.unscaled_delta_time = static_cast<float>(unscaled_dt);
    time_.unscaled_time += unscaled_dt;
    // The clamp applies before the scale: with a maximum of 0.1 and a scale of 0.5, a frame of 0.4
    // s advances game time by 0.05 s, while unscaled time gains the full 0.4 s.
    double dt = std::min<double>(unscaled_dt, time_.maximum_delta_time) * time_.time_scale;
    time_.delta_time = static_cast<float>(dt);
    time_.time += dt;
    log_.set_time(time_.time);
    // Moves a fifth of the way to the new value: from 0.010, a frame of 0.020 gives 0.012.
    time_.smooth_delta_time += (time_.delta_time - time_.smooth_delta_time) * 0.2f;

    app_.run_posted();
    for (ScreenOverlay* overlay : overlays_)
        if (overlay->before_frame(input_, time_)) input_.block_for_frame();
    flush_starts();

    // Physics steps catch up with game time; none while paused.
    while (time_.fixed_time + time_.fixed_delta_time <= time_.time + GameTime::kEpsilon) {
        // With a fixed step of 0.02 and game time 0.05 ahead, two steps run and the remaining 0.01
        // waits for a later frame. Advancing first lets fixed updates see the time at the end of
        // their step.
        time_.fixed_time += time_.fixed_delta_time;
        physics_step();
    }

    // Before the update pass, so updates see in the same frame what UI handling changed.
    ui_->process();
    flush_starts();
    each_behaviour(updates_, [](Behaviour& b) {
        // Set even without an update step of its own, since the late pass below tests it.
        b.updated_ = true;
        if (b.steps_ & Behaviour::kUpdate) b.update();
    });
    flush_starts();
    scheduler_.resume_due();
    flush_starts();
    // What started after the update pass waits for its first update.
    each_behaviour(late_updates_, [](Behaviour& b) {
        if (b.updated_) b.late_update();
    });
    flush_starts();
    for (auto& hook : frame_hooks_) hook();
    end_of_frame();
}

void Runtime::end_of_frame() {
    // Collected before the scene manager's turn, so it does not meet objects already queued, and
    // again after it for what its work queued.
    collect_destroyed();
    scenes_->end_of_frame();
    collect_destroyed();
    if (quit_requested_ && !quit_done_) {
        // Disabled components are told too, as long as they have awoken and their object is
        // active. Indexing allows for handlers that add behaviours.
        for (std::size_t i = 0; i < behaviours_.size(); ++i) {
            Behaviour* b = behaviours_[i];
            if (b->awoken_ && b->object_->active_in_hierarchy_) b->on_application_quit();
        }
        quit_done_ = true;
    }
    input_.end_frame();
}

bool Runtime::run_until(const std::function<bool()>& done, double step, std::uint64_t max_frames) {
    for (std::uint64_t i = 0; i < max_frames && !quit_done_; ++i) {
        // The predicate is tested before each frame and once more after the last, so a budget of 0
        // runs no frame and just reports the current state.
        if (done()) return true;
        frame(step);
    }
    return done();
}

// Marks from the top down but lists from the bottom up: a root with children A and B, where A has
// child C, gives C, A, B, root. The flag is set before descending, so nothing is listed twice.
void Runtime::mark_destroyed(GameObject* o, std::vector<GameObject*>& order) {
    o->destroy_pending_ = true;
    o->sync_live();
    auto kids = o->children_;
    for (auto* ch : kids)
        if (!ch->destroy_pending_) mark_destroyed(ch, order);
    order.push_back(o);
}

void Runtime::destroy_batch(const std::vector<GameObject*>& roots) {
    // Children before parents, and the whole batch disabled before any destroy step, so
    // that no destroy step meets an object still enabled below it.
    std::vector<GameObject*> order;
    for (GameObject* o : roots)
        if (!o->destroy_pending_) mark_destroyed(o, order);
    for (GameObject* o : order) {
        if (o->staged_ || !o->active_in_hierarchy_) continue;
        // By index: a step may add components.
        for (std::size_t i = 0; i < o->components_.size(); ++i)
            deactivate_behaviour(*o->components_[i]);
    }
    for (GameObject* o : order) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Behaviour& c = *o->components_[i];
            // Only components that awoke get on_destroy, but routines are forgotten for all of
            // them.
            if (c.awoken_ && !o->staged_) c.on_destroy();
            scheduler_.forget(&c);
        }
        physics_->on_destroyed(*o);
    }
}

void Runtime::collect_destroyed() {
    bool any = false;
    // Destroy steps may queue more objects, so batches run until none is left. Memory is released
    // only after the last one, which lets a later batch still reach objects of an earlier one.
    while (!pending_destroy_.empty()) {
        std::vector<GameObject*> batch;
        batch.swap(pending_destroy_);
        destroy_batch(batch);
        any = true;
    }
    if (!any) return;
    auto gone = [](const Behaviour* b) { return b->object_->destroy_pending_; };
    // The test reads through each behaviour to its object, so the lists must be pruned before the
    // objects are freed below.
    for (auto* list : {&behaviours_, &fixed_updates_, &updates_, &late_updates_})
        std::erase_if(*list, gone);
    std::erase_if(pending_starts_, gone);
    for (auto* list : {&objects_, &staged_objects_}) {
        for (auto& o : *list) {
            std::erase_if(o->children_, [](GameObject* c) { return c->destroy_pending_; });
            // A kept object can hang under a destroyed one if it was attached after the marking;
            // it becomes a root instead of keeping a dangling parent.
            if (!o->destroy_pending_ && o->parent_ && o->parent_->destroy_pending_) {
                o->parent_ = nullptr;
                o->moved();
            }
        }
    }
    std::erase_if(objects_, [](auto& o) { return o->destroy_pending_; });
    std::erase_if(staged_objects_, [](auto& o) { return o->destroy_pending_; });
}

void Runtime::destroy_roots(bool survivors_too) {
    // Steps of the unload may make new objects: they belong to the scene going away, so
    // sweep again until a sweep finds nothing. The bound keeps a step that always makes
    // another object from hanging the game.
    constexpr int kMaxSweeps = 64;
    for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
        // Queuing roots is enough because marking descends to the children. It also means the
        // root's survival flag decides for its whole subtree.
        for (auto& o : objects_)
            if (!o->parent_ && (survivors_too || !o->survives_loads_) && !o->destroy_pending_)
                pending_destroy_.push_back(o.get());
        if (pending_destroy_.empty()) return;
        collect_destroyed();
    }
    log_.warning("scene unload: destroy steps keep creating objects; the last ones are kept");
}

void Runtime::unload_scene_objects() {
    destroy_roots(false);
}

void Runtime::discard_staged() {
    discard_staged_since(0);
}

void Runtime::trial_build(const std::function<void()>& build) {
    // The previous flag and list size let a trial run inside another build: with 5 objects already
    // staged and 3 made here, entries 5 to 7 are thrown away and 0 to 4 stay.
    const bool was = staging_;
    const std::size_t first = staged_objects_.size();
    staging_ = true;
    try {
        build();
    } catch (...) {
        discard_staged_since(first);
        staging_ = was;
        throw;
    }
    discard_staged_since(first);
    staging_ = was;
}

// Frees without on_disable or on_destroy, as staged components have not been awoken.
void Runtime::discard_staged_since(std::size_t first) {
    if (first >= staged_objects_.size()) return;
    // A staged object built under a survivor, or under one that stays, hangs from a kept
    // parent: unhook it before its memory goes (and a kept object moved under a gone one).
    std::unordered_set<const GameObject*> going;
    for (std::size_t i = first; i < staged_objects_.size(); ++i)
        going.insert(staged_objects_[i].get());
    auto gone = [&going](const GameObject* o) { return going.count(o) != 0; };
    for (std::size_t i = first; i < staged_objects_.size(); ++i) {
        auto& o = staged_objects_[i];
        if (o->parent_ && !gone(o->parent_)) std::erase(o->parent_->children_, o.get());
        // Routines started during the build point at their component and must go before it does.
        for (auto& c : o->components_) scheduler_.forget(c.get());
    }
    auto unhook = [&gone](std::unique_ptr<GameObject>& o) {
        if (o->parent_ && gone(o->parent_)) {
            o->parent_ = nullptr;
            o->moved();
        }
    };
    for (auto& o : objects_) unhook(o);
    for (std::size_t i = 0; i < first; ++i) unhook(staged_objects_[i]);
    staged_objects_.resize(first);
}

// Works in separate passes: all objects are moved over, then all behaviours registered, and only
// then is anything activated. An awake can therefore find any object of the new scene, whatever
// its position.
void Runtime::activate_staged() {
    std::size_t first = objects_.size();
    for (auto& o : staged_objects_) {
        o->staged_ = false;
        objects_.push_back(std::move(o));
    }
    staged_objects_.clear();
    for (std::size_t i = first; i < objects_.size(); ++i)
        for (auto& c : objects_[i]->components_) add_behaviour(*c);
    for (std::size_t i = first; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (!o->active_in_hierarchy_ || o->destroy_pending_) continue;
        for (std::size_t k = 0; k < o->components_.size(); ++k)
            activate_behaviour(*o->components_[k]);
        physics_->on_active_changed(*o, true);
    }
    // Routines held during the build may run only now that every awake and enable above is done.
    scheduler_.release_held();
}

}  // namespace fl
