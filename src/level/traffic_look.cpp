#include "level/traffic_look.hpp"

#include <string>

#include "engine/game_object.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"

namespace fl {

namespace {

MaterialPtr shared(const std::string& name, Color c) {
    static std::vector<std::pair<std::string, MaterialPtr>> cache;
    for (auto& [n, m] : cache)
        if (n == name) return m;
    cache.emplace_back(name, make_material(name, c));
    return cache.back().second;
}

MeshPtr shape(MeshShape s) {
    static MeshPtr box = make_shape(MeshShape::Box), cyl = make_shape(MeshShape::Cylinder);
    return s == MeshShape::Box ? box : cyl;
}

void part(Runtime& rt, GameObject* car, const char* name, MeshShape s, Vec3 p, Vec3 scale,
          MaterialPtr m, Vec3 euler = {}) {
    GameObject* o = rt.create(name, car);
    o->local_position = p;
    o->local_scale = scale;
    o->local_rotation = Quat::euler(euler);
    o->add<MeshRenderer>(shape(s), std::move(m));
}

void dress(Runtime& rt, GameObject* car, std::size_t i) {
    static const Color kPaint[] = {Color::rgb(200, 40, 40),   Color::rgb(240, 240, 240),
                                   Color::rgb(40, 40, 45),    Color::rgb(40, 90, 170),
                                   Color::rgb(150, 150, 155), Color::rgb(30, 120, 70),
                                   Color::rgb(240, 150, 30)};
    const std::size_t k = i % (sizeof(kPaint) / sizeof(kPaint[0]));
    auto paint = shared("traffic_paint" + std::to_string(k), kPaint[k]);
    part(rt, car, "Body", MeshShape::Box, {0, 0.6f, 0}, {1.8f, 0.6f, 4.3f}, paint);
    part(rt, car, "Cabin", MeshShape::Box, {0, 1.15f, -0.2f}, {1.65f, 0.55f, 2.2f},
         shared("traffic_glass", Color::rgb(70, 90, 110)));
    for (float x : {-0.8f, 0.8f})
        for (float z : {-1.35f, 1.35f})
            part(rt, car, "Wheel", MeshShape::Cylinder, {x, 0.33f, z}, {0.66f, 0.11f, 0.66f},
                 shared("tyre", Color::rgb(25, 25, 25)), {0, 0, 90});
}

}  // namespace

void TrafficLook::update() {
    GameObject& self = object();
    if (self.child_count() == dressed_) return;
    for (std::size_t i = dressed_; i < self.child_count(); ++i)
        if (GameObject* car = self.child(i); car && car->child_count() == 0)
            dress(runtime(), car, i);
    dressed_ = self.child_count();
}

}  // namespace fl
