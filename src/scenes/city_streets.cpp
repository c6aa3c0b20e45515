#include "scenes/city_streets.hpp"

#include "engine/component_registry.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "engine/box_collider.hpp"
#include "engine/ground_steps.hpp"
#include "engine/outskirts.hpp"
#include "engine/runtime.hpp"
#include "roads/city_colliders.hpp"
#include "roads/kerbs.hpp"
#include "scenes/city_landmark.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/city_props.hpp"
#include "scenes/dormant_solids.hpp"

namespace fl {

namespace {

Vec3 v3(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

float yaw_of(Vec3 d) {
    return std::atan2(d.x, d.z) * kRad2Deg;
}

// How far beyond the streets the ground still carries a car.
constexpr float kDrivableMargin = 100;

std::uint32_t mix(std::uint32_t h) {
    h = (h ^ (h >> 16)) * 0x45d9f3bu;
    h = (h ^ (h >> 16)) * 0x45d9f3bu;
    return h ^ (h >> 16);
}

// A facade for each building: tall ones lean to glass and stone, low ones to brick and
// flats, so neighbouring streets look different.
MaterialPtr building_material(int i, float height) {
    static const Color kTones[] = {Color::rgb(214, 204, 188), Color::rgb(178, 190, 204),
                                   Color::rgb(220, 184, 150), Color::rgb(196, 170, 160),
                                   Color::rgb(160, 176, 170), Color::rgb(232, 222, 200)};
    static const char* kTall[] = {"facade_glass", "facade_stone", "building", "facade_glass"};
    static const char* kLow[] = {"facade_brick", "facade_flats", "building", "facade_stone"};
    const std::uint32_t h = mix(static_cast<std::uint32_t>(i) * 2654435761u + 7);
    const std::string facade = (height >= 16 ? kTall : kLow)[h % 4];
    // Glass and brick carry their own colour; the painted walls take a tone.
    const bool tinted = facade != "facade_glass" && facade != "facade_brick";
    const int k = static_cast<int>((h >> 8) % 6);
    return CityProps::material(facade + (tinted ? std::to_string(k) : ""),
                               tinted ? kTones[k] : Color::white(), facade);
}

// What stands on a flat roof: a stair hut, plant boxes, a water tank, now and then a mast.
// Looks only, with no collider and far above any car.
void roof_details(Runtime& rt, GameObject* building, Vec3 size, int i) {
    static const MaterialPtr kHut = CityProps::material("roof_hut", Color::rgb(150, 146, 140));
    static const MaterialPtr kPlant = CityProps::material("roof_plant", Color::rgb(190, 192, 196));
    static const MaterialPtr kTank = CityProps::material("roof_tank", Color::rgb(120, 96, 80));
    static const MaterialPtr kMast = CityProps::material("roof_mast", Color::rgb(70, 70, 74));
    const std::uint32_t h = mix(static_cast<std::uint32_t>(i) * 40503u + 11);
    auto unit = [&](int shift) { return static_cast<float>((h >> shift) & 0xFF) / 255.0f; };
    // Children of the building: offsets and sizes in its unit box, given in metres here.
    const Vec3 inv{1 / size.x, 1 / size.y, 1 / size.z};
    auto at = [&](float x, float y, float z) {
        return Vec3{x * inv.x, 0.5f + y * inv.y, z * inv.z};
    };
    auto sized = [&](float x, float y, float z) { return Vec3{x * inv.x, y * inv.y, z * inv.z}; };
    const float hx = size.x * 0.5f - 4, hz = size.z * 0.5f - 4;
    const float sx = (unit(0) - 0.5f) * hx, sz = (unit(8) - 0.5f) * hz;
    CityProps::prop(rt, building, "Hut", MeshShape::Box, at(sx, 1.4f, sz), sized(4, 2.8f, 3.5f),
                    kHut);
    for (int k = 0; k < 2; ++k) {
        const float px = (k == 0 ? -0.6f : 0.55f) * hx, pz = (unit(16 + 4 * k) - 0.5f) * hz;
        CityProps::prop(rt, building, "Plant", MeshShape::Box, at(px, 0.6f, pz),
                        sized(2.2f, 1.2f, 1.6f), kPlant);
    }
    if ((h & 3u) != 0)
        CityProps::prop(rt, building, "Tank", MeshShape::Box, at(-sx, 1.6f, -sz),
                        sized(2.6f, 3.2f, 2.6f), kTank);
    if (size.y >= 18 && ((h >> 3) & 1u) != 0)
        CityProps::prop(rt, building, "Mast", MeshShape::Box, at(sx, 6.8f, sz),
                        sized(0.25f, 8, 0.25f), kMast);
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
    CityColliders::build(rt, net, root, kDrivableMargin);
    CityProps::prop(rt, root, "Ground", MeshShape::Box, mid + Vec3{0, -0.5f, 0}, {span, 1, span},
                    CityProps::material("grass", Color::white(), "grass"));
    // The window draws the city on beyond the ground that can be driven on.
    auto* outskirts = root->add<Outskirts>();
    outskirts->streets_min = {x0, z0};
    outskirts->streets_max = {x1, z1};
    outskirts->ground_min = {mid.x - span / 2, mid.z - span / 2};
    outskirts->ground_max = {mid.x + span / 2, mid.z + span / 2};
    outskirts->open_band = kDrivableMargin;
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
    for (std::size_t k = 0; k < net.junctions().size(); ++k) {
        const auto& j = net.junctions()[k];
        const float size = 2 * Kerbs::square_half(net, int(k));
        CityProps::prop(rt, roads, j.id, MeshShape::Box, v3(j.position) + Vec3{0, 0.06f, 0},
                        {size, 0.02f, size}, asphalt);
    }
    auto stone = CityProps::material("kerb", Color::rgb(196, 196, 190), "concrete");
    GameObject* kerbs = CityProps::group(rt, root, "Kerbs");
    auto* steps = kerbs->add<GroundSteps>();
    for (const Kerbs::Piece& k : Kerbs::lay(net)) {
        // The wheels feel the steps; only a window shows the stones.
        if (!rt.headless())
            CityProps::prop(rt, kerbs, "Kerb", MeshShape::Box, v3(k.centre), v3(k.size), stone,
                            {0, k.yaw * kRad2Deg, 0});
        steps->add({v3(k.centre), v3(k.size), k.yaw * kRad2Deg});
    }

    // Buildings and trees.
    GameObject* blocks = CityProps::group(rt, root, "Buildings");
    auto roof = CityProps::material("roof", Color::white(), "roof");
    int i = 0;
    for (const auto& b : net.buildings()) {
        Vec3 p = v3(b.position);
        Vec3 s = v3(b.size);
        GameObject* o = CityProps::prop(rt, blocks, "Building" + std::to_string(i), MeshShape::Box,
                                        p + Vec3{0, s.y * 0.5f, 0}, s, building_material(i, s.y),
                                        {0, b.yaw * kRad2Deg, 0});
        CityProps::prop(rt, o, "Roof", MeshShape::Box, {0, 0.5f, 0}, {1.02f, 0.02f / s.y, 1.02f},
                        roof);
        // Only a window shows them; a run without one skips their objects.
        if (!rt.headless()) roof_details(rt, o, s, i);
        ++i;
    }
    auto trunk = CityProps::material("trunk", Color::rgb(110, 80, 50), "wood");
    auto leaves = CityProps::material("leaves", Color::rgb(70, 140, 60));
    auto& solids = *root->add<DormantSolids>();
    for (const auto& j : net.junctions()) {
        // A few trees in the middle of each block (north-east of every junction).
        Vec3 c = v3(j.position) + Vec3{65, 0, 65};
        if (c.x > x1 || c.z > z1) continue;
        for (int k = 0; k < 3; ++k) {
            Vec3 t = c + Vec3{(k - 1) * 9.0f, 0, (k % 2) * 7.0f - 3};
            GameObject* tree = CityProps::group(rt, blocks, "Tree", t);
            auto* bark = CityProps::prop(rt, tree, "Trunk", MeshShape::Cylinder, {0, 1.5f, 0},
                                         {0.5f, 1.5f, 0.5f}, trunk)
                             ->add<BoxCollider>();
            bark->size = {1, 2, 1};
            solids.add(bark);
            CityProps::prop(rt, tree, "Crown", MeshShape::Sphere, {0, 4.5f, 0}, {4, 4, 4}, leaves);
        }
    }

    // The landmarks of the ten fares.
    GameObject* marks = CityProps::group(rt, root, "Landmarks");
    for (const auto& lv : city.levels()) {
        CityLandmark::build(rt, marks, lv.pickup.landmark, solids, *steps);
        CityLandmark::build(rt, marks, lv.dropoff.landmark, solids, *steps);
    }
    // Nothing here moves or is ever switched; the levels' own objects live elsewhere.
    CityProps::mark_static(root);
    ComponentRegistry::mark_built_by(root, "CityStreets");
    return root;
}

}  // namespace fl
