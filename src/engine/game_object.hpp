#pragma once
// A scene object: name, tag, layer, activation, an ordered list of children, a transform
// and components.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

class Runtime;

class GameObject {
  public:
    GameObject(Runtime& runtime, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  // 0..31

    Runtime& runtime() const { return runtime_; }
    std::uint64_t id() const { return id_; }

    // Activation.
    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool on);

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    void set_parent(GameObject* parent, bool keep_world = false);
    std::size_t child_count() const { return children_.size(); }
    // Null when out of range (the caller logs what it expected).
    GameObject* child(std::size_t index) const {
        return index < children_.size() ? children_[index] : nullptr;
    }
    const std::vector<GameObject*>& children() const { return children_; }
    // Finds a descendant by a "a/b/c" path of names.
    GameObject* find_child(std::string_view path) const;
    // Depth-first search of the subtree (this object included) by name.
    GameObject* find_descendant(std::string_view name);

    // A local transform value. Writing one that differs marks the object and everything
    // below it as moved: world values are kept until then, and the physics re-reads only
    // the colliders that moved.
    template <class T>
    class Local {
      public:
        Local(GameObject* owner, T value) : value_(value), owner_(owner) {}
        Local(const Local&) = delete;
        Local& operator=(const Local& other) { return *this = other.value_; }
        Local& operator=(const T& v) {
            // Bit for bit: a cached value must be what a fresh computation gives, -0 included.
            if (std::memcmp(&value_, &v, sizeof(T)) == 0) return *this;
            value_ = v;
            owner_->local_changed();
            return *this;
        }
        operator const T&() const { return value_; }
        const T& get() const { return value_; }
        // The value types' operators are members, which see through no conversion.
        template <class U>
        auto operator*(const U& u) const -> decltype(std::declval<const T&>() * u) {
            return value_ * u;
        }
        template <class U>
        auto operator+(const U& u) const -> decltype(std::declval<const T&>() + u) {
            return value_ + u;
        }
        template <class U>
        auto operator-(const U& u) const -> decltype(std::declval<const T&>() - u) {
            return value_ - u;
        }

      private:
        T value_;
        GameObject* owner_;
    };

    // Transform. Local values are relative to the parent.
    Local<Vec3> local_position{this, Vec3{}};
    Local<Quat> local_rotation{this, Quat{}};
    Local<Vec3> local_scale{this, Vec3{1, 1, 1}};
    const Mat4& local_matrix() const;
    const Mat4& world_matrix() const;
    Vec3 position() const;
    void set_position(Vec3 p);
    Quat rotation() const;
    void set_rotation(Quat q);
    Vec3 lossy_scale() const;
    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 euler_angles() const { return rotation().euler_angles(); }
    void rotate(Vec3 euler_deg) { local_rotation = local_rotation.get() * Quat::euler(euler_deg); }
    void look_at(Vec3 target) { set_rotation(Quat::look_rotation(target - position())); }

    // Components.
    template <class T, class... Args>
    T* add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->steps_ = Behaviour::steps_of<T>();
        T* raw = c.get();
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_all() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // This object first, then its subtree depth-first; inactive objects included.
    template <class T>
    T* get_in_children() const {
        if (auto* t = get<T>()) return t;
        for (auto* ch : children_)
            if (auto* t = ch->get_in_children<T>()) return t;
        return nullptr;
    }
    template <class T>
    void get_all_in_children(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto* ch : children_) ch->get_all_in_children<T>(out);
    }
    const std::vector<std::unique_ptr<Behaviour>>& components() const { return components_; }

    // Survives scene loads. A child goes with its parent's scene, so unless an ancestor
    // survives it is moved to the root first, where it stands (with a warning).
    void dont_destroy_on_load();
    bool survives_loads() const { return survives_loads_; }
    bool destroyed() const { return destroy_pending_; }
    // Built by a background load still waiting for activation: nothing of it runs yet.
    bool staged() const { return staged_; }
    // Expires when the object's memory goes; what keeps an object across frames watches it
    // (see Handle).
    std::weak_ptr<const void> lifetime() const { return life_; }

  private:
    friend class Runtime;
    friend class Behaviour;
    friend class PhysicsWorld;
    void attach(std::unique_ptr<Behaviour> c);
    void refresh_active(bool parent_active);
    // Tells the components whether the object is live (after its flags change).
    void sync_live();
    void local_changed();
    // This object and its subtree moved (a local value or a parent changed).
    void moved();

    // World values computed since the last move; each the same formula as a fresh read.
    enum Cached : std::uint8_t {
        kLocal = 1,
        kWorld = 2,
        kInverse = 4,
        kPosition = 8,
        kRotation = 16,
        kScale = 32,
    };
    mutable Mat4 local_;
    mutable Mat4 world_;
    mutable Mat4 world_inverse_;
    mutable Quat world_rotation_;
    mutable Vec3 world_position_;
    mutable Vec3 world_scale_;
    mutable std::uint8_t cached_ = 0;
    // Physics entries that read this object's pose; while some do, a move puts the object
    // on the physics world's list of what to sync (once until it is synced). Ahead of the
    // components: their destructors leave the world through it.
    std::uint16_t physics_refs_ = 0;
    bool physics_moved_ = false;

    Runtime& runtime_;
    std::shared_ptr<const void> life_ = std::make_shared<char>(0);
    std::uint64_t id_ = 0;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool survives_loads_ = false;
    bool destroy_pending_ = false;
    bool staged_ = false;  // built by a scene load that has not been activated yet
};

}  // namespace fl
