/*
 * Builds static collision for a city: one flat quad under everything and one upright box per
 * building, all under a new root object that is returned. The quad is sized from the junction and
 * building positions, widened by the margin.
 */
#include "roads/city_colliders.hpp"

#include <algorithm>
#include <limits>

#include "engine/box_collider.hpp"
#include "engine/game_object.hpp"
#include "engine/mesh_collider.hpp"
#include "engine/runtime.hpp"
#include "roads/road_network.hpp"

namespace fl {

GameObject* CityColliders::build(Runtime& rt, const RoadNetwork& roads, GameObject* parent,
                                 float margin) {
    GameObject* root = rt.create("CityColliders", parent);
    // The bounds start inside out, so the first point sets all four.
    float lo_x = std::numeric_limits<float>::max(), lo_z = lo_x;
    float hi_x = -lo_x, hi_z = -lo_x;
    auto grow = [&](float x, float z) {
        lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
        lo_z = std::min(lo_z, z), hi_z = std::max(hi_z, z);
    };
    for (const auto& j : roads.junctions()) grow(j.position.x(), j.position.z());
    // Only centres count here; the margin has to cover the buildings' own width.
    for (const auto& b : roads.buildings()) grow(b.position.x(), b.position.z());
    // No points at all: the ground becomes a square round the origin, 200 by 200 with the default
    // margin.
    if (lo_x > hi_x) lo_x = lo_z = hi_x = hi_z = 0;
    lo_x -= margin, lo_z -= margin, hi_x += margin, hi_z += margin;

    GameObject* ground = rt.create("Ground", root);
    auto* mesh = ground->add<MeshCollider>();
    mesh->positions = {{lo_x, 0, lo_z}, {hi_x, 0, lo_z}, {hi_x, 0, hi_z}, {lo_x, 0, hi_z}};
    // Wound so that both triangles' normals point up by the right-hand rule.
    mesh->indices = {0, 2, 1, 0, 3, 2};

    for (const auto& b : roads.buildings()) {
        GameObject* o = rt.create("Building", root);
        o->local_position = {b.position.x(), 0, b.position.z()};
        o->local_rotation = Quat::angle_axis(b.yaw * kRad2Deg, Vec3::up());
        auto* box = o->add<BoxCollider>();
        box->size = {b.size.x(), b.size.y(), b.size.z()};
        // Lifts the box by half its height to stand on the ground: 12 high spans 0 to 12.
        box->center = {0, b.size.y() * 0.5f, 0};
    }
    return root;
}

}  // namespace fl
