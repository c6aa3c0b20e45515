#pragma once
// A clip animates transforms and activation of an object and its descendants over time.
#include <memory>
#include <string>
#include <vector>

#include "engine/math.hpp"

namespace fl {

class GameObject;

enum class AnimProperty { Position, Rotation, Scale, Active };

struct AnimKey {
    float time = 0;
    Vec3 value;  // position / euler degrees / scale; x > 0.5 means active
};

struct AnimTrack {
    std::string path;  // "" for the animated object itself, else "child/grandchild"
    AnimProperty property = AnimProperty::Position;
    std::vector<AnimKey> keys;  // sorted by time
};

struct AnimationClip {
    std::string name;
    float length = 1;
    bool loop = false;
    std::vector<AnimTrack> tracks;

    // Convenience for authoring.
    AnimationClip& track(std::string path, AnimProperty p, std::vector<AnimKey> keys) {
        tracks.push_back({std::move(path), p, std::move(keys)});
        float end = tracks.back().keys.empty() ? 0 : tracks.back().keys.back().time;
        if (end > length) length = end;
        return *this;
    }
    // Applies the clip at time t (clamped, or wrapped when looping).
    void sample(GameObject& root, float t) const;
};

using ClipPtr = std::shared_ptr<AnimationClip>;

}  // namespace fl
