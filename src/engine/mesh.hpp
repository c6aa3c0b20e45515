#pragma once
// Mesh data: either one of the procedural shapes the renderer builds itself, or explicit
// triangles (the city, figures).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.hpp"
#include "engine/math.hpp"

namespace fl {

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Plane, Quad, Custom };

struct Mesh {
    std::string name;
    MeshShape shape = MeshShape::Box;
    // Custom meshes only.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;
    // Optional, one per position, so that one mesh can carry paint, trim, glass and lamps: a
    // colour that multiplies the material's (or, where `own_color` is set, shows instead of
    // it), and how much the vertex glows (0 lit .. 1 unlit).
    std::vector<Color> colors;
    std::vector<std::uint8_t> own_color;
    std::vector<float> glow;
    std::uint64_t version = 0;  // bump after editing so the renderer uploads again
    // A coarser copy, drawn instead beyond `far_distance` metres from the camera: the
    // software rasteriser pays for every triangle, however small it shows.
    std::shared_ptr<Mesh> far;
    float far_distance = 0;
    // Only ever seen from outside (a car's body, say, though trim and lamps lie on it in open
    // pieces): the window may leave out the faces turned away from the camera.
    bool solid = false;
};

using MeshPtr = std::shared_ptr<Mesh>;

inline MeshPtr make_shape(MeshShape shape, std::string name = "") {
    auto m = std::make_shared<Mesh>();
    m->shape = shape;
    m->name = std::move(name);
    return m;
}

}  // namespace fl
