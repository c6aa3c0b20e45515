/*
 * Builds the trigger objects that mark a level's drive, taking their places from the city layout:
 * a green drop-off zone, and coins laid along the planned road between pick-up and drop-off. Coin
 * positions come from the route planner and are kept in a process-wide list behind a mutex, so
 * repeated loads on one road network reuse them, while the game objects are made afresh on each
 * call. Both public builders finish by recording their procedure name and level on the object they
 * return.
 */
#include "scenes/level_markers.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/box_collider.hpp"
#include "engine/component_registry.hpp"
#include "engine/runtime.hpp"
#include "engine/sphere_collider.hpp"
#include "level/rotate.hpp"
#include "level/rotate_ring.hpp"
#include "roads/route_planner.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/city_props.hpp"

namespace fl {

namespace {

constexpr float kCoinSpacing = 28.0f;
// With the first coin at 30 and a spacing of 28, the twelfth lies at 30 + 11 * 28 = 338, so the
// rest of a longer route stays bare.
constexpr int kMaxCoins = 12;

GameObject* coin(Runtime& rt, GameObject* parent, Vec3 pos) {
    GameObject* c = CityProps::group(rt, parent, "Coin", pos + Vec3{0, 1.0f, 0});
    c->tag = "Coin";
    auto* col = c->add<SphereCollider>();
    col->radius = 1.3f;
    col->is_trigger = true;
    // Upright disc; spinning about its own x axis turns it on the spot.
    GameObject* disc =
        CityProps::prop(rt, c, "Disc", MeshShape::Cylinder, {}, {0.9f, 0.08f, 0.9f},
                        CityProps::material("coin", Color::rgb(255, 205, 40), "coin"), {0, 0, 90});
    disc->add<rotate>();
    return c;
}

// Where the coins of a drive lie, or none without a road: the same for every load of the
// town, so every level of it is planned once (a load builds all ten).
std::shared_ptr<const std::vector<btVector3>> coin_spots(
    const std::shared_ptr<const RoadNetwork>& roads, Vec3 s, Vec3 f, Vec3 t) {
    struct Known {
        // Held weakly so that a remembered drive does not keep an unloaded road network in memory.
        std::weak_ptr<const RoadNetwork> roads;
        Vec3 s, f, t;
        std::shared_ptr<const std::vector<btVector3>> spots;
    };
    static std::mutex m;
    static std::vector<Known> known;
    std::lock_guard<std::mutex> lock(m);
    std::erase_if(known, [](const Known& k) { return k.roads.expired(); });
    for (const Known& k : known)
        if (k.roads.lock() == roads && k.s == s && k.f == f && k.t == t) return k.spots;
    Route r = RoutePlanner(*roads).plan(btVector3(s.x, s.y, s.z), btVector3(f.x, f.y, f.z),
                                        btVector3(t.x, t.y, t.z));
    std::shared_ptr<std::vector<btVector3>> spots;
    // Without a route, spots stays null and is remembered as null, so a failed drive is not
    // planned again either.
    if (r.found()) {
        spots = std::make_shared<std::vector<btVector3>>();
        int n = 0;
        // Keeps coins off the first 30 and last 25 units. A route of 100 gets coins at 30 and 58,
        // since 86 is past 75; one of 55 or less gets an empty list, which is not the same as
        // null.
        for (float d = 30; d < r.length() - 25 && n < kMaxCoins; d += kCoinSpacing, ++n)
            spots->push_back(r.path().point_at(d));
    }
    known.push_back({roads, s, f, t, spots});
    return spots;
}

}  // namespace

GameObject* LevelMarkers::drop_zone(Runtime& rt, GameObject* parent, const CityLayout& city,
                                    int level) {
    const CityLayout::Place& d = city.level(level).dropoff;
    GameObject* z = CityProps::group(rt, parent, "DROP", d.position, d.rotation);
    z->tag = "DROP";
    auto* col = z->add<BoxCollider>();
    col->size = {8, 4, 7};
    col->center = {0, 2, 0};
    col->is_trigger = true;
    // The marker over the drop-off: a beam and a ring that turns.
    auto beam = CityProps::material("drop_beam", Color::rgb(60, 220, 120, 90));
    beam->shader = "Unlit";
    CityProps::prop(rt, z, "Beam", MeshShape::Cylinder, {0, 6, 0}, {3, 6, 3}, beam);
    auto ring_mat = CityProps::material("drop_ring", Color::rgb(90, 255, 140), "marker");
    ring_mat->shader = "Unlit";
    GameObject* ring = CityProps::prop(rt, z, "Ring", MeshShape::Cylinder, {0, 13, 0},
                                       {4, 0.15f, 4}, ring_mat, {-90, 0, 0});
    ring->add<Rotate_Ring>();
    CityProps::prop(rt, z, "Arrow", MeshShape::Box, {0, 10, 0}, {1.4f, 1.4f, 1.4f}, ring_mat,
                    {45, 0, 45});
    ComponentRegistry::mark_built_by(z, "DropZone", {{"level", level}});
    return z;
}

GameObject* LevelMarkers::coins(Runtime& rt, GameObject* parent, const CityLayout& city,
                                int level) {
    const CityLayout::Level& L = city.level(level);
    // The pick-up's facing is part of the lookup key, so turning a pick-up in place has its drive
    // planned anew.
    const Vec3 f = L.pickup.rotation * Vec3::forward();
    const auto spots = coin_spots(city.shared_roads(), L.pickup.position, f, L.dropoff.position);
    if (!spots) {
        rt.log().error("gameplay: no road from the start of level " + std::to_string(L.number) +
                       " to its drop-off");
        return nullptr;
    }
    GameObject* g = CityProps::group(rt, parent, "Coins");
    // The path's own height is dropped; coin() lifts each one by 1 from zero.
    for (const btVector3& p : *spots) coin(rt, g, {p.x(), 0, p.z()});
    ComponentRegistry::mark_built_by(g, "Coins", {{"level", level}});
    return g;
}

}  // namespace fl
