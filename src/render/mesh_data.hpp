#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"

namespace fl::render {

/// CPU-side triangle list with the vertex layout the lit shader reads. Faces wind
/// counter-clockwise seen from outside.
class MeshData {
  public:
    struct Vertex {
        float px, py, pz;
        float nx, ny, nz;
        float u, v;
        // Multiplies the draw's colour: white but where merged parts keep their own. Alpha
        // above 1 marks an opaque vertex: up to 2 it glows by a - 1 (lamps, lit signs); above
        // 2 it shows its own colour instead of the draw's (trim on a painted body), glowing by
        // a - 3.
        float r = 1, g = 1, b = 1, a = 1;
    };

    /// A stretch of the indices and the box its triangles lie in.
    struct Section {
        std::int32_t first = 0, count = 0;  // in indices
        Vec3 min, max;
    };

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    /// Its maker vouches it is only seen from outside, closed or not (see fl::Mesh::solid).
    bool solid = false;

    /// Unit cube centred on the origin.
    static MeshData box();
    /// Radius 0.5, height 2 along Y, centred.
    static MeshData cylinder(int segments = 20);
    /// Radius 0.5, total height 2 along Y, centred.
    static MeshData capsule(int segments = 16, int rings = 6);
    /// Radius 0.5.
    static MeshData sphere(int segments = 20, int rings = 12);
    /// 10 x 10 on the XZ plane, facing +Y.
    static MeshData plane(int subdivisions = 1);
    /// 1 x 1 on the XY plane, facing +Z.
    static MeshData quad();

    void add_vertex(Vec3 p, Vec3 n, float u, float v);
    void add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    /// Appends `other` moved by `offset` (for assembling small compound shapes).
    void append(const MeshData& other, Vec3 offset = {});

    /// Smallest and largest corner of the vertices.
    void bounds(Vec3& min, Vec3& max) const;
    /// Encloses space with every face wound counter-clockwise seen from outside: each edge
    /// (by position, so faces with their own vertices count) is walked once each way, and the
    /// enclosed volume is positive. From outside only such a mesh's front faces can show.
    bool closed() const;
    /// Solid or closed: only its front faces can show from outside.
    bool outside_only() const { return solid || closed(); }
    /// From this many triangles a mesh is worth drawing in districts; a smaller one costs less
    /// drawn whole than in several draws.
    static constexpr std::size_t kDistrictTriangles = 4000;
    /// Puts the triangles in order district by district (squares `size` metres across the
    /// ground, in an order that keeps neighbours close), each district's in the order they
    /// had, and returns the districts' stretches: a view of a large mesh takes in a few.
    std::vector<Section> split_into_districts(float size);
};

}  // namespace fl::render
