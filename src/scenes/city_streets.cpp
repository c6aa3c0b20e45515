#include "scenes/city_streets.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "engine/runtime.hpp"
#include "roads/city_colliders.hpp"
#include "scenes/city_landmark.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/city_props.hpp"

namespace fl {

namespace {

Vec3 v3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

float yaw_of(Vec3 d) {
    return std::atan2(d.x, d.z) * kRad2Deg;
}

MaterialPtr building_material(int i) {
    static const Color kTones[] = {Color::rgb(214, 204, 188), Color::rgb(178, 190, 204),
                                   Color::rgb(220, 184, 150), Color::rgb(196, 170, 160),
                                   Color::rgb(160, 176, 170), Color::rgb(232, 222, 200)};
    const int k = i % 6;
    return CityProps::material("building" + std::to_string(k), kTones[k],
                               (i % 4 == 3) ? "brick" : "building");
}

}  // namespace

GameObject* CityStreets::build(Runtime& rt, const CityLayout& city) {
    const RoadNetwork& net = city.roads();
    GameObject* root = rt.create("City");

    // Bounds of the street grid, for the ground.
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
    for (const auto& j : net.junctions()) {
        x0 = std::min(x0, j.position.x());
        x1 = std::max(x1, j.position.x());
        z0 = std::min(z0, j.position.z());
        z1 = std::max(z1, j.position.z());
    }
    const Vec3 mid{(x0 + x1) * 0.5f, 0, (z0 + z1) * 0.5f};
    const float span = std::max(x1 - x0, z1 - z0) + 400;
    // The physical ground and the buildings' boxes; what is drawn follows.
    CityColliders::build(rt, net, root);
    CityProps::prop(rt, root, "Ground", MeshShape::Box, mid + Vec3{0, -0.5f, 0}, {span, 1, span},
                    CityProps::material("grass", Color::white(), "grass"));
    CityProps::prop(rt, root, "Pavement", MeshShape::Box, mid + Vec3{0, 0.02f, 0},
                    {x1 - x0 + 30, 0.04f, z1 - z0 + 30},
                    CityProps::material("sidewalk", Color::white(), "sidewalk"));

    auto road_mat = CityProps::material("road", Color::white(), "road");
    auto asphalt = CityProps::material("asphalt", Color::white(), "asphalt");
    auto crossing = CityProps::material("crosswalk", Color::white(), "crosswalk");
    GameObject* roads = CityProps::group(rt, root, "Roads");
    for (const auto& r : net.roads()) {
        const auto& pts = r.centre.points();
        const float half = r.half_width();
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            Vec3 a = v3(pts[i]), b = v3(pts[i + 1]);
            Vec3 d = b - a;
            float len = d.length();
            if (len < 0.1f) continue;
            Vec3 dir = d / len;
            // Trim at the junctions so crossings and junction squares sit in the gaps.
            float trim_a = i == 0 ? net.junctions()[std::size_t(r.from)].radius : 0;
            float trim_b = i + 2 == pts.size() ? net.junctions()[std::size_t(r.to)].radius : 0;
            float l = len - trim_a - trim_b;
            if (l < 0.5f) continue;
            Vec3 c = a + dir * (trim_a + l * 0.5f);
            const float yaw = yaw_of(dir);
            const Vec3 right{dir.z, 0, -dir.x};
            if (r.lanes > 1 && !r.oneway) {
                // Two carriageways, each with its own lane line.
                for (int side : {-1, 1})
                    CityProps::prop(rt, roads, r.id, MeshShape::Box,
                                    c + right * (side * half * 0.5f) + Vec3{0, 0.06f, 0},
                                    {half, 0.02f, l}, road_mat, {0, yaw, 0});
            } else {
                CityProps::prop(rt, roads, r.id, MeshShape::Box, c + Vec3{0, 0.06f, 0},
                                {2 * half, 0.02f, l}, road_mat, {0, yaw, 0});
            }
            // Zebra crossings at both ends of the street.
            for (float s : {trim_a + 2.5f, len - trim_b - 2.5f}) {
                if (l < 12) break;
                CityProps::prop(rt, roads, r.id + "_crossing", MeshShape::Box,
                                a + dir * s + Vec3{0, 0.065f, 0}, {2 * half, 0.02f, 3.5f}, crossing,
                                {0, yaw, 0});
            }
        }
    }
    for (const auto& j : net.junctions()) {
        float w = 0;
        for (int ri : j.roads) w = std::max(w, net.roads()[std::size_t(ri)].half_width());
        const float size = std::max(2 * j.radius, 2 * w) + 0.5f;
        CityProps::prop(rt, roads, j.id, MeshShape::Box, v3(j.position) + Vec3{0, 0.06f, 0},
                        {size, 0.02f, size}, asphalt);
    }

    // Buildings and trees.
    GameObject* blocks = CityProps::group(rt, root, "Buildings");
    auto roof = CityProps::material("roof", Color::white(), "roof");
    int i = 0;
    for (const auto& b : net.buildings()) {
        Vec3 p = v3(b.position);
        Vec3 s = v3(b.size);
        GameObject* o = CityProps::prop(rt, blocks, "Building" + std::to_string(i), MeshShape::Box,
                                        p + Vec3{0, s.y * 0.5f, 0}, s, building_material(i),
                                        {0, b.yaw * kRad2Deg, 0});
        CityProps::prop(rt, o, "Roof", MeshShape::Box, {0, 0.5f, 0}, {1.02f, 0.02f / s.y, 1.02f},
                        roof);
        ++i;
    }
    auto trunk = CityProps::material("trunk", Color::rgb(110, 80, 50), "wood");
    auto leaves = CityProps::material("leaves", Color::rgb(70, 140, 60));
    std::set<std::pair<int, int>> seen;
    for (const auto& j : net.junctions()) {
        // A few trees in the middle of each block (north-east of every junction).
        Vec3 c = v3(j.position) + Vec3{65, 0, 65};
        if (c.x > x1 || c.z > z1) continue;
        for (int k = 0; k < 3; ++k) {
            Vec3 t = c + Vec3{(k - 1) * 9.0f, 0, (k % 2) * 7.0f - 3};
            GameObject* tree = CityProps::group(rt, blocks, "Tree", t);
            CityProps::prop(rt, tree, "Trunk", MeshShape::Cylinder, {0, 1.5f, 0},
                            {0.5f, 1.5f, 0.5f}, trunk);
            CityProps::prop(rt, tree, "Crown", MeshShape::Sphere, {0, 4.5f, 0}, {4, 4, 4}, leaves);
        }
    }

    // The landmarks of the ten fares.
    GameObject* marks = CityProps::group(rt, root, "Landmarks");
    for (const auto& lv : city.levels()) {
        CityLandmark::build(rt, marks, lv.pickup.landmark);
        CityLandmark::build(rt, marks, lv.dropoff.landmark);
    }
    // Nothing here moves or is ever switched; the levels' own objects live elsewhere.
    CityProps::mark_static(root);
    return root;
}

}  // namespace fl
