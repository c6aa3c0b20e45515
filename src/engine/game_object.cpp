/*
 * Keeps a tree of objects with local transforms, components and an on/off state. Only local values
 * are stored for good: world values are worked out on reading from the parent chain and kept under
 * bits in cached_. Writing a differing local value or changing parent clears those bits down the
 * subtree and queues objects that have physics entries for the physics world. Activation also runs
 * down the tree, updating the components before the runtime is told.
 */
#include "engine/game_object.hpp"

#include <algorithm>

#include "engine/physics_world.hpp"
#include "engine/runtime.hpp"

namespace fl {

GameObject::GameObject(Runtime& runtime, std::string name_)
    : name(std::move(name_)), runtime_(runtime) {}

GameObject::~GameObject() {
    // Before the components go: a handle to any of them reads null from here on.
    life_.reset();
    // An object still queued must leave the physics world's list before its memory goes.
    if (physics_moved_) runtime_.physics().forget_moved(*this);
}

void GameObject::local_changed() {
    cached_ = 0;
    for (auto* ch : children_) ch->moved();
    // The flag keeps an object from being queued twice, however many writes come before the next
    // sync.
    if (physics_refs_ && !physics_moved_) {
        physics_moved_ = true;
        runtime_.physics().note_moved(*this);
    }
}

void GameObject::moved() {
    // The local matrix stays: only what hangs on the parents changed.
    cached_ &= kLocal;
    for (auto* ch : children_) ch->moved();
    if (physics_refs_ && !physics_moved_) {
        physics_moved_ = true;
        runtime_.physics().note_moved(*this);
    }
}

void GameObject::attach(std::unique_ptr<Behaviour> c) {
    // Owner and live flag are set before the runtime hears of the component; the reference is
    // taken before the move empties c.
    c->object_ = this;
    c->live_ = active_in_hierarchy_ && !destroy_pending_;
    Behaviour& ref = *c;
    components_.push_back(std::move(c));
    runtime_.on_component_added(ref);
}

void GameObject::set_active(bool on) {
    if (active_self_ == on) return;
    active_self_ = on;
    refresh_active(!parent_ || parent_->active_in_hierarchy_);
}

// An object switched on under an inactive parent records that in active_self_, but now stays false
// and the runtime is not told.
void GameObject::refresh_active(bool parent_active) {
    bool now = parent_active && active_self_;
    if (now != active_in_hierarchy_) {
        active_in_hierarchy_ = now;
        sync_live();
        runtime_.on_activation_changed(*this, now);
    }
    // Copy: a lifecycle step may change the hierarchy.
    auto kids = children_;
    // The runtime call above may have moved a child elsewhere, so its parent is checked again. It
    // may also have changed this object's state, so the member is passed rather than now.
    for (auto* ch : kids)
        if (ch->parent_ == this) ch->refresh_active(active_in_hierarchy_);
}

void GameObject::sync_live() {
    const bool live = active_in_hierarchy_ && !destroy_pending_;
    for (auto& c : components_) c->live_ = live;
}

void GameObject::set_parent(GameObject* p, bool keep_world) {
    if (p == parent_ || p == this) return;
    // Read before the link changes, as both depend on the old parents.
    Vec3 wp = position();
    Quat wr = rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    // Drops values cached under the old parents before the setters below work against the new one.
    moved();
    if (keep_world) {
        set_position(wp);
        set_rotation(wr);
    }
    refresh_active(!parent_ || parent_->active_in_hierarchy_);
}

void GameObject::dont_destroy_on_load() {
    survives_loads_ = true;
    for (const GameObject* p = parent_; p; p = p->parent_)
        if (p->survives_loads_) return;  // goes where its ancestor goes
    if (!parent_) return;
    // Asked to outlive its scene, a child would be unloaded with its parent, and a singleton
    // claimed on it rebuilt by the next scene: keep what was asked and say so.
    runtime_.log().warning("'" + name + "' was moved from under '" + parent_->name +
                           "' to the root to survive scene loads");
    // set_parent keeps position and rotation but not scale, so the world scale is read while the
    // parents are still linked.
    Vec3 scale = lossy_scale();
    set_parent(nullptr, true);
    local_scale = scale;
}

// Takes one name per round: "a/b" looks for a among the children, then b among a's. Only the first
// child with a matching name is followed, even if a later namesake holds the rest. An empty path
// gives null, not this object.
GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto* ch : cur->children_)
            if (ch->name == part) {
                next = ch;
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(cur == this ? nullptr : cur);
}

GameObject* GameObject::find_descendant(std::string_view n) {
    if (name == n) return this;
    for (auto* ch : children_)
        if (auto* f = ch->find_descendant(n)) return f;
    return nullptr;
}

const Mat4& GameObject::local_matrix() const {
    if (!(cached_ & kLocal)) {
        local_ = Mat4::trs(local_position, local_rotation, local_scale);
        cached_ |= kLocal;
    }
    return local_;
}

const Mat4& GameObject::world_matrix() const {
    if (!(cached_ & kWorld)) {
        // Nested from the object up, as it always was: a parent's cached world matrix
        // times ours would round differently and the simulation would drift from it.
        Mat4 m = local_matrix();
        for (const GameObject* p = parent_; p; p = p->parent_) m = p->local_matrix() * m;
        world_ = m;
        cached_ |= kWorld;
    }
    return world_;
}

Quat GameObject::rotation() const {
    if (!(cached_ & kRotation)) {
        Quat q = local_rotation;
        for (const GameObject* p = parent_; p; p = p->parent_) q = p->local_rotation * q;
        world_rotation_ = q;
        cached_ |= kRotation;
    }
    return world_rotation_;
}

Vec3 GameObject::position() const {
    if (!parent_) return local_position;
    if (!(cached_ & kPosition)) {
        world_position_ = parent_->world_matrix().transform_point(local_position);
        cached_ |= kPosition;
    }
    return world_position_;
}

void GameObject::set_position(Vec3 p) {
    if (!parent_) {
        local_position = p;
        return;
    }
    GameObject& up = *parent_;
    // The inverse is cached on the parent, so siblings placed one after another share it until the
    // parent moves.
    if (!(up.cached_ & kInverse)) {
        up.world_inverse_ = up.world_matrix().inverse();
        up.cached_ |= kInverse;
    }
    local_position = up.world_inverse_.transform_point(p);
}

void GameObject::set_rotation(Quat q) {
    // World rotation is parent times local, so the parent's inverse takes q back to local;
    // normalising trims the product's rounding.
    local_rotation = parent_ ? (parent_->rotation().inverse() * q).normalized() : q;
}

Vec3 GameObject::lossy_scale() const {
    if (!(cached_ & kScale)) {
        Vec3 s = local_scale;
        for (const GameObject* p = parent_; p; p = p->parent_) s = s.scaled(p->local_scale);
        world_scale_ = s;
        cached_ |= kScale;
    }
    return world_scale_;
}

}  // namespace fl
