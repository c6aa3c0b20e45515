#pragma once
// Small authoring helpers for the gameplay scene: shaped, coloured props and shared materials.
#include <string>

#include "engine/color.hpp"
#include "engine/material.hpp"
#include "engine/math.hpp"
#include "engine/mesh.hpp"

namespace fl {

class GameObject;
class Runtime;

class CityProps {
  public:
    // One material per name for the whole run (buildings, roads, skin tones...).
    static MaterialPtr material(const std::string& name, Color color,
                                const std::string& texture = "");
    static MeshPtr shape(MeshShape s);

    // A child object with a mesh renderer; `scale` sizes the unit shape.
    static GameObject* prop(Runtime& rt, GameObject* parent, const std::string& name, MeshShape s,
                            Vec3 position, Vec3 scale, MaterialPtr mat, Vec3 euler = {});
    // The same with a static box collider of the prop's size.
    static GameObject* solid(Runtime& rt, GameObject* parent, const std::string& name,
                             Vec3 position, Vec3 scale, MaterialPtr mat, float yaw = 0);
    // Lets the renderer merge every mesh under `root` for good: only for what never moves,
    // switches or changes its look, and that no behaviour refers to.
    static void mark_static(GameObject* root);
    // An empty object placed in its parent.
    static GameObject* group(Runtime& rt, GameObject* parent, const std::string& name,
                             Vec3 position = {}, Quat rotation = {});
};

}  // namespace fl
