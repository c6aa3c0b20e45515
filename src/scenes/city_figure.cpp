/*
 * Builds a person from simple shapes under one group, and makes the clip and the pose that move
 * it. The limbs hang from empty pivot groups named LegL, LegR, ArmL and ArmR. build creates them,
 * enter_clip aims its swing tracks at those names and sit looks the legs up by them, so a renamed
 * pivot must change in every one of these places.
 */
#include "scenes/city_figure.hpp"

#include <cmath>

#include "engine/game_object.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"
#include "scenes/city_props.hpp"

namespace fl {

GameObject* CityFigure::build(Runtime& rt, GameObject* parent, const std::string& name,
                              Vec3 position, float yaw, MaterialPtr dress, bool female) {
    GameObject* f = CityProps::group(rt, parent, name, position, Quat::euler(0, yaw, 0));
    auto skin = CityProps::material("skin", Color::rgb(224, 182, 150));
    auto hair = CityProps::material(female ? "hair_f" : "hair_m",
                                    female ? Color::rgb(90, 50, 30) : Color::rgb(40, 30, 25));
    auto trousers = CityProps::material("trousers", Color::rgb(50, 55, 80));
    // The head is made before the body so that the body ends up as child 1, where the header
    // promises the dress renderer.
    GameObject* head = CityProps::prop(rt, f, "Head", MeshShape::Sphere, {0, 1.62f, 0},
                                       {0.26f, 0.28f, 0.26f}, skin);
    CityProps::prop(rt, head, "Hair", MeshShape::Sphere, {0, 0.18f, -0.08f},
                    female ? Vec3{1.1f, 0.9f, 1.15f} : Vec3{1.05f, 0.6f, 1.05f}, hair);
    GameObject* body = CityProps::prop(rt, f, "Body", MeshShape::Capsule, {0, 1.12f, 0},
                                       {0.42f, female ? 0.36f : 0.34f, 0.28f}, std::move(dress));
    body->get<MeshRenderer>()->skinned = true;
    // Each pivot sits at the joint and its box hangs half a length below, so turning the pivot
    // swings the limb from its top. A 0.8 m leg under a hip at 0.82 m ends 0.02 m above the
    // ground.
    for (int side : {-1, 1}) {
        GameObject* hip =
            CityProps::group(rt, f, side < 0 ? "LegL" : "LegR", {side * 0.1f, 0.82f, 0});
        CityProps::prop(rt, hip, "Leg", MeshShape::Box, {0, -0.4f, 0}, {0.15f, 0.8f, 0.17f},
                        trousers);
    }
    for (int side : {-1, 1}) {
        GameObject* sh =
            CityProps::group(rt, f, side < 0 ? "ArmL" : "ArmR", {side * 0.27f, 1.42f, 0});
        CityProps::prop(rt, sh, "Arm", MeshShape::Box, {0, -0.3f, 0}, {0.1f, 0.6f, 0.1f}, skin);
    }
    return f;
}

namespace {
void add_limb_swing(AnimationClip& c, float seconds, float period) {
    std::vector<AnimKey> l, r;
    // The small slack keeps the last key when the added-up steps land just past the end. With a
    // period of 0.8 the keys are 0.2 s apart and the angle runs 0, 28, 0, -28.
    for (float t = 0; t <= seconds + 1e-4f; t += period / 4) {
        const int q = static_cast<int>(std::lround(t / (period / 4))) % 4;
        const float a = q == 1 ? 28.0f : q == 3 ? -28.0f : 0.0f;
        l.push_back({t, {a, 0, 0}});
        r.push_back({t, {-a, 0, 0}});
    }
    c.track("LegL", AnimProperty::Rotation, l);
    c.track("LegR", AnimProperty::Rotation, r);
    // Each arm takes the keys of the opposite leg, as in a natural walk.
    c.track("ArmL", AnimProperty::Rotation, r);
    c.track("ArmR", AnimProperty::Rotation, l);
}
}  // namespace

ClipPtr CityFigure::enter_clip(const std::string& name, Vec3 from, Vec3 to, float seconds) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->loop = false;
    // For 3 s the walk ends at 2.6 s and the last 0.4 s shrink the figure to 0.6; the walk never
    // gets less than half a second.
    const float walk = std::max(0.5f, seconds - 0.4f);
    c->track("", AnimProperty::Position, {{0, from}, {walk, to}});
    c->track("", AnimProperty::Scale,
             {{0, {1, 1, 1}}, {walk, {1, 1, 1}}, {seconds, {0.6f, 0.6f, 0.6f}}});
    add_limb_swing(*c, walk, 0.8f);
    return c;
}

void CityFigure::sit(GameObject* figure) {
    for (const char* leg : {"LegL", "LegR"})
        if (GameObject* l = figure->find_child(leg)) l->local_rotation = Quat::euler(-80, 0, 0);
}

}  // namespace fl
