/*
 * Turns a landmark's kind, size and yaw into a small group of props. All parts are placed in the
 * root's own space, with the ground at y = 0 and the front at +z, so the root's position and yaw
 * carry the whole landmark. The local helpers decide how a part meets a car: box and cyl are only
 * drawn, the solid ones also hand a collider to `solids`, and step_box records a height to drive
 * onto in `steps`.
 */
#include "scenes/city_landmark.hpp"

#include <cmath>

#include "engine/box_collider.hpp"
#include "engine/ground_steps.hpp"
#include "engine/runtime.hpp"
#include "scenes/city_props.hpp"
#include "scenes/dormant_solids.hpp"

namespace fl {

namespace {

// Materials are shared by name across the run, so a name must always come with the same colour and
// texture: the first call for it wins. "trunk", for one, is also used by the street trees.
MaterialPtr mat(const char* name, Color c, const char* tex = "") {
    return CityProps::material(name, c, tex);
}

}  // namespace

GameObject* CityLandmark::build(Runtime& rt, GameObject* parent, const CityLayout::Landmark& l,
                                DormantSolids& solids, GroundSteps& steps) {
    GameObject* root = CityProps::group(rt, parent, l.kind, l.position, Quat::euler(0, l.yaw, 0));
    const Vec3 s = l.size;
    const float w = s.x, h = s.y, d = s.z;
    auto wall = mat("lm_wall", Color::rgb(236, 232, 222), "building");
    auto glass = mat("lm_glass", Color::rgb(150, 200, 230), "glass");
    auto red = mat("lm_red", Color::rgb(210, 40, 40));
    auto green = mat("lm_green", Color::rgb(40, 160, 70));
    auto dark = mat("lm_dark", Color::rgb(60, 60, 66), "metal");
    auto gold = mat("lm_gold", Color::rgb(230, 190, 60));
    auto sign = mat("lm_sign", Color::rgb(30, 90, 180));
    // The main block stands on the ground, centred at half its height. Its collider comes from
    // CityProps::solid and is not added to `solids`.
    auto body = [&](MaterialPtr m) {
        return CityProps::solid(rt, root, "Body", {0, h * 0.5f, 0}, {w, h, d}, std::move(m));
    };
    auto box = [&](const char* name, Vec3 p, Vec3 sc, MaterialPtr m) {
        return CityProps::prop(rt, root, name, MeshShape::Box, p, sc, std::move(m));
    };
    auto cyl = [&](const char* name, Vec3 p, Vec3 sc, MaterialPtr m) {
        return CityProps::prop(rt, root, name, MeshShape::Cylinder, p, sc, std::move(m));
    };
    auto solid_box = [&](const char* name, Vec3 p, Vec3 sc, MaterialPtr m) {
        GameObject* o = box(name, p, sc, std::move(m));
        solids.add(o->add<BoxCollider>());  // the unit box at the prop's scale
        return o;
    };
    auto step_box = [&](const char* name, Vec3 p, Vec3 sc, MaterialPtr m) {
        GameObject* o = box(name, p, sc, std::move(m));
        // The step is stored in world space, so it is read back from the placed object, after the
        // root's yaw has been applied. A forward vector of (1, 0, 0) gives a yaw of 90 degrees.
        // Moving the prop afterwards would leave the step behind.
        const Vec3 f = o->rotation() * Vec3::forward();
        steps.add({o->position(), o->lossy_scale(), std::atan2(f.x, f.z) * kRad2Deg});
        return o;
    };
    auto solid_cyl = [&](const char* name, Vec3 p, Vec3 sc, MaterialPtr m) {
        GameObject* o = cyl(name, p, sc, std::move(m));
        auto* c = o->add<BoxCollider>();
        // The unit cylinder is 2 high, so a cylinder's y scale is half its height. A pillar for h
        // = 5 has scale 2.5 and centre 2.5 and reaches from 0 to 5.
        c->size = {1, 2, 1};  // round the unit cylinder
        solids.add(c);
        return o;
    };
    const float front = d * 0.5f;  // +z faces the road

    if (l.kind == "bus_terminal") {
        // A long canopy over the platforms, on pillars at its ends only: the middle stays
        // open for the cameras that film the bus stop.
        box("Canopy", {0, h, 0}, {w, 0.6f, d}, mat("lm_canopy", Color::rgb(240, 240, 240)));
        for (float x : {-w * 0.45f, w * 0.45f})
            for (float z : {-d * 0.4f, d * 0.4f})
                solid_cyl("Pillar", {x, h * 0.5f, z}, {0.6f, h * 0.5f, 0.6f}, dark);
        step_box("Platform", {0, 0.2f, 0}, {w, 0.4f, d},
                 mat("lm_concrete", Color::white(), "concrete"));
        // The sign's lower edge is at h + 0.5, just above the canopy's top at h + 0.3.
        box("Sign", {0, h + 1.6f, front - 1}, {10, 2.2f, 0.3f}, sign);
    } else if (l.kind == "hospital" || l.kind == "clinic") {
        body(wall);
        // Two crossed bars make the sign, red for a hospital and green for a clinic. Their backs
        // stay 0.05 m in front of the wall so the surfaces don't coincide.
        box("CrossV", {0, h * 0.75f, front + 0.2f}, {1.6f, 5, 0.3f},
            l.kind == "hospital" ? red : green);
        box("CrossH", {0, h * 0.75f, front + 0.2f}, {5, 1.6f, 0.3f},
            l.kind == "hospital" ? red : green);
        box("Entrance", {0, 2, front + 2}, {10, 0.4f, 4}, dark);
    } else if (l.kind == "christmas_event") {
        // A square with a tall tree, a star and market stalls.
        step_box("Square", {0, 0.1f, 0}, {w, 0.2f, d}, mat("lm_snow", Color::rgb(245, 248, 252)));
        solid_cyl("Trunk", {0, 1.5f, 0}, {1, 1.5f, 1},
                  mat("trunk", Color::rgb(110, 80, 50), "wood"));
        // The tiers rise from 4 m to 13.6 m while their width falls from 9 to 3. They have no
        // collider; only the trunk stops a car.
        for (int k = 0; k < 4; ++k)
            CityProps::prop(rt, root, "Tier", MeshShape::Sphere, {0, 4.0f + k * 3.2f, 0},
                            {9.0f - k * 2, 4, 9.0f - k * 2},
                            mat("lm_fir", Color::rgb(30, 110, 60)));
        box("Star", {0, 18, 0}, {1.6f, 1.6f, 1.6f}, gold)->local_rotation = Quat::euler(45, 0, 45);
        for (float x : {-9.0f, 9.0f}) solid_box("Stall", {x, 1.5f, front - 3}, {5, 3, 3}, red);
    } else if (l.kind == "accident") {
        // The wrecks have fixed sizes whatever the landmark's size says; only its depth counts
        // here, to put the cones 1 m beyond the front edge. The two cars need two material names
        // to get two colours.
        solid_box("CarA", {-2, 0.75f, 0}, {2, 1.5f, 4.4f},
                  mat("lm_wreck", Color::rgb(90, 120, 170)))
            ->local_rotation = Quat::euler(0, 25, 8);
        solid_box("CarB", {2.5f, 0.75f, 1}, {2, 1.5f, 4.4f},
                  mat("lm_wreck2", Color::rgb(170, 160, 150)))
            ->local_rotation = Quat::euler(0, -60, 0);
        for (float x : {-4.0f, 0.0f, 4.0f})
            solid_cyl("Cone", {x, 0.4f, front + 1}, {0.5f, 0.4f, 0.5f},
                      mat("lm_cone", Color::rgb(250, 120, 20)));
    } else if (l.kind == "restaurant" || l.kind == "shops") {
        body(mat("lm_shop", Color::white(), "shop"));
        box("Awning", {0, 3.2f, front + 1.2f}, {w * 0.9f, 0.2f, 2.4f}, red)->local_rotation =
            Quat::euler(12, 0, 0);
        for (float x : {-w * 0.3f, w * 0.3f}) {
            solid_cyl("Table", {x, 0.5f, front + 3}, {1.2f, 0.5f, 1.2f},
                      mat("lm_wood", Color::white(), "wood"));
        }
    } else if (l.kind == "home_stop") {
        // A bus shelter with a bench and a sign post.
        box("Roof", {0, 2.8f, 0}, {w * 0.6f, 0.2f, 2.5f}, glass);
        // The back wall reaches from 0.1 to 2.7 m, where the roof's underside begins.
        solid_box("Back", {0, 1.4f, -1.1f}, {w * 0.6f, 2.6f, 0.1f}, glass);
        solid_box("Bench", {0, 0.5f, -0.5f}, {w * 0.5f, 0.15f, 0.6f},
                  mat("lm_wood", Color::white(), "wood"));
        solid_cyl("Post", {w * 0.35f, 1.5f, 1}, {0.15f, 1.5f, 0.15f}, dark);
        box("Plate", {w * 0.35f, 3.1f, 1}, {1, 1, 0.1f}, sign);
    } else if (l.kind == "home") {
        body(mat("lm_house", Color::rgb(245, 225, 190), "brick"));
        auto tiles = mat("lm_tiles", Color::rgb(170, 70, 50));
        // Each slab is a little longer than half the house so that, once tilted, the two still
        // meet at the ridge and cover the walls. For w = 10 a slab of 5.8 m spans about 5.12 m
        // across, from -5.06 to 0.06 for the left one.
        box("RoofL", {-w * 0.25f, h + 1.5f, 0}, {w * 0.58f, 0.4f, d + 1}, tiles)->local_rotation =
            Quat::euler(0, 0, 28);
        box("RoofR", {w * 0.25f, h + 1.5f, 0}, {w * 0.58f, 0.4f, d + 1}, tiles)->local_rotation =
            Quat::euler(0, 0, -28);
        box("Door", {0, 1.2f, front + 0.05f}, {1.4f, 2.4f, 0.1f},
            mat("lm_door", Color::rgb(110, 70, 40)));
    } else if (l.kind == "airport") {
        body(glass);
        solid_cyl("Tower", {w * 0.5f + 6, 14, -d * 0.3f}, {4, 14, 4}, wall);
        // The tower is 28 m high, so the cab, from 27.5 to 30.5 m, closes over its top.
        box("Cab", {w * 0.5f + 6, 29, -d * 0.3f}, {7, 3, 7}, glass);
        box("Apron", {0, 0.05f, -d * 0.5f - 20}, {w * 2, 0.1f, 30}, dark);
    } else if (l.kind == "factory" || l.kind == "yard") {
        body(mat("lm_factory", Color::rgb(180, 175, 165), "concrete"));
        // The chimneys start at roof height and rise 12 m, out of a car's reach, so they get no
        // collider.
        for (float x : {-w * 0.3f, w * 0.1f})
            cyl("Chimney", {x, h + 6, -d * 0.2f}, {2, 6, 2},
                mat("lm_brick", Color::white(), "brick"));
        solid_box("Gate", {0, 2.5f, front + 0.1f}, {8, 5, 0.3f}, dark);
    } else if (l.kind == "university" || l.kind == "bank" || l.kind == "office" ||
               l.kind == "dorms") {
        body(l.kind == "office" ? glass : wall);
        // Five columns, 0.18 w apart, reach half the building's height and carry the pediment. An
        // office has no columns, but keeps the pediment and the sign.
        if (l.kind != "office")
            for (int k = -2; k <= 2; ++k)
                solid_cyl("Column", {k * w * 0.18f, h * 0.25f, front + 1.5f},
                          {1.2f, h * 0.25f, 1.2f}, wall);
        box("Pediment", {0, h * 0.5f + 0.4f, front + 1.5f}, {w, 0.8f, 3.5f},
            l.kind == "bank" ? gold : wall);
        box("Sign", {0, h * 0.5f + 1.6f, front + 1.6f}, {w * 0.5f, 1.4f, 0.3f}, sign);
    } else {
        // A kind without a branch of its own, such as the loader's default "building", becomes a
        // plain block.
        body(wall);
    }
    return root;
}

}  // namespace fl
