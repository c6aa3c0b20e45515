/*
 * Creates the objects the scene builders are made of, with materials and meshes shared through two
 * caches. prop is the base for visible parts, solid adds a collider to it, and group makes an
 * unscaled parent. Each cache has its own lock and fills an entry at its first request.
 */
#include "scenes/city_props.hpp"

#include <map>
#include <mutex>

#include "engine/box_collider.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"

namespace fl {

MaterialPtr CityProps::material(const std::string& name, Color color, const std::string& texture) {
    static std::mutex m;
    static std::map<std::string, MaterialPtr> cache;
    std::lock_guard<std::mutex> lock(m);
    // The name alone is the key: a later call with another colour or texture still gets the first
    // material.
    auto& slot = cache[name];
    if (!slot) slot = make_material(name, color, texture);
    return slot;
}

MeshPtr CityProps::shape(MeshShape s) {
    static std::mutex m;
    static std::map<MeshShape, MeshPtr> cache;
    std::lock_guard<std::mutex> lock(m);
    auto& slot = cache[s];
    if (!slot) slot = make_shape(s);
    return slot;
}

GameObject* CityProps::prop(Runtime& rt, GameObject* parent, const std::string& name, MeshShape s,
                            Vec3 position, Vec3 scale, MaterialPtr mat, Vec3 euler) {
    GameObject* o = rt.create(name, parent);
    o->local_position = position;
    o->local_rotation = Quat::euler(euler);
    o->local_scale = scale;
    o->add<MeshRenderer>(shape(s), std::move(mat));
    return o;
}

GameObject* CityProps::solid(Runtime& rt, GameObject* parent, const std::string& name,
                             Vec3 position, Vec3 scale, MaterialPtr mat, float yaw) {
    GameObject* o =
        prop(rt, parent, name, MeshShape::Box, position, scale, std::move(mat), {0, yaw, 0});
    o->add<BoxCollider>();  // unit box at the object's scale
    return o;
}

// Marks only what exists at the time of the call, so it belongs after the whole subtree is built.
void CityProps::mark_static(GameObject* root) {
    if (root == nullptr) return;
    for (MeshRenderer* r : root->get_all<MeshRenderer>()) r->batch_static = true;
    for (std::size_t i = 0; i < root->child_count(); ++i) mark_static(root->child(i));
}

// Scale is left alone, so children are placed and sized in metres, while those under a prop are
// stretched by its scale.
GameObject* CityProps::group(Runtime& rt, GameObject* parent, const std::string& name,
                             Vec3 position, Quat rotation) {
    GameObject* o = rt.create(name, parent);
    o->local_position = position;
    o->local_rotation = rotation;
    return o;
}

}  // namespace fl
