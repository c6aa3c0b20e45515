/*
 * Poses an object tree from a clip's tracks at a given time. Position, rotation and scale blend
 * between neighbouring keys, while activation switches at its keys. Both lookups walk the keys in
 * order and rely on them being sorted by time.
 */
#include "engine/animation_clip.hpp"

#include <cmath>

#include "engine/game_object.hpp"

namespace fl {

namespace {
Vec3 value_at(const std::vector<AnimKey>& keys, float t) {
    if (keys.empty()) return {};
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t <= keys[i].time) {
            const AnimKey& a = keys[i - 1];
            const AnimKey& b = keys[i];
            float span = b.time - a.time;
            // With keys at 0 and 2 s, t = 0.5 gives u = 0.25, which eases to 0.0625 * 2.5, about
            // 0.156.
            float u = span > 0 ? (t - a.time) / span : 1;
            // Ease in and out: cameras and doors move smoothly.
            u = u * u * (3 - 2 * u);
            return lerp(a.value, b.value, u);
        }
    }
    return keys.back().value;
}

// The latest key at or before t holds; before the first key, that key's value already applies.
Vec3 step_at(const std::vector<AnimKey>& keys, float t) {
    Vec3 v = keys.empty() ? Vec3{} : keys.front().value;
    for (auto& k : keys)
        if (k.time <= t) v = k.value;
    return v;
}
}  // namespace

void AnimationClip::sample(GameObject& root, float t) const {
    // With length 2, t = 5 wraps to 1. The length test avoids fmod by zero, which gives NaN.
    if (loop && length > 0) t = std::fmod(t, length);
    for (auto& tr : tracks) {
        GameObject* target = tr.path.empty() ? &root : root.find_child(tr.path);
        // A path that finds no child skips its own track only.
        if (!target) continue;
        switch (tr.property) {
            case AnimProperty::Position:
                target->local_position = value_at(tr.keys, t);
                break;
            case AnimProperty::Rotation:
                target->local_rotation = Quat::euler(value_at(tr.keys, t));
                break;
            case AnimProperty::Scale:
                target->local_scale = value_at(tr.keys, t);
                break;
            case AnimProperty::Active:
                target->set_active(step_at(tr.keys, t).x > 0.5f);
                break;
        }
    }
}

}  // namespace fl
