#pragma once
// People of the city: a figure of simple shapes whose limbs are child objects moved by clips.
// Child 1 is the body, the skinned renderer that takes a dress material.
#include <string>

#include "engine/animation_clip.hpp"
#include "engine/material.hpp"
#include "engine/math.hpp"

namespace fl {

class GameObject;
class Runtime;

class CityFigure {
  public:
    static constexpr float kWalkSpeed = 1.5f;  // m/s

    static GameObject* build(Runtime& rt, GameObject* parent, const std::string& name,
                             Vec3 position, float yaw, MaterialPtr dress, bool female);
    // Walks (in the parent's space) from `from` to `to` and then vanishes into the car.
    static ClipPtr enter_clip(const std::string& name, Vec3 from, Vec3 to, float seconds);
    // A sitting pose: legs forward.
    static void sit(GameObject* figure);
};

}  // namespace fl
