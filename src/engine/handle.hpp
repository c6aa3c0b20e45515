#pragma once
// A reference to a scene object, or to one of its behaviours, kept across frames: it reads
// null from the moment the object is destroyed, and never points at freed memory, even when
// a new object takes the old one's address. Main thread only, like the objects themselves: a
// closure a worker posts back can carry one made before the work started.
#include <memory>
#include <type_traits>

#include "engine/game_object.hpp"

namespace fl {

template <class T>
class Handle {
    static_assert(std::is_same_v<T, GameObject> || std::is_base_of_v<Behaviour, T>,
                  "a handle holds an object or a behaviour");

  public:
    Handle() = default;
    Handle(T* target) : target_(target) {  // NOLINT: as easy to set as the pointer it replaces
        if (const GameObject* o = object_of(target)) life_ = o->lifetime();
    }

    T* get() const {
        if (!target_ || life_.expired() || object_of(target_)->destroyed()) return nullptr;
        return target_;
    }
    // The target while its memory lasts, destroyed or not: what a scene's teardown still
    // tells the objects going with it (a panel hidden as its scene unloads says so).
    T* get_until_freed() const {
        if (!target_ || life_.expired()) return nullptr;
        return target_;
    }
    explicit operator bool() const { return get() != nullptr; }
    // Check first: these are get() without the check.
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { *this = Handle(); }

  private:
    static const GameObject* object_of(const T* t) {
        if (!t) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return t;
        } else {
            return t->game_object();
        }
    }

    T* target_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace fl
