/*
 * Generates the built-in shapes as indexed triangles and provides the tools that work on any such
 * mesh: joining, measuring, testing for closedness and sorting into districts. Generators append
 * vertices first and then triangles that refer to them, wound counter-clockwise as seen from the
 * side the normal points to. Corners are repeated wherever normals or texture coordinates differ,
 * so closed compares positions rather than indices. split_into_districts reorders the index list
 * in place, so the sections it returns hold only until the indices change again.
 */
#include "render/mesh_data.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

namespace fl::render {

namespace {
constexpr float kPi = 3.14159265358979f;
}

// Sets position, normal and texture coordinates; the remaining members of Vertex take their
// defaults, and callers may change them afterwards through vertices.back().
void MeshData::add_vertex(Vec3 p, Vec3 n, float u, float v) {
    vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v});
}

void MeshData::add_triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
}

void MeshData::append(const MeshData& other, Vec3 offset) {
    // Taken before anything is added: with 24 vertices already here, index 0 of the other mesh
    // becomes 24. The other mesh must not be this one, since the loops would grow the vectors they
    // walk.
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (Vertex v : other.vertices) {
        v.px += offset.x;
        v.py += offset.y;
        v.pz += offset.z;
        vertices.push_back(v);
    }
    for (auto i : other.indices) indices.push_back(base + i);
}

void MeshData::bounds(Vec3& min, Vec3& max) const {
    // An empty mesh gives a zero box at the origin. Otherwise the box starts as the first vertex,
    // so the origin is not included by accident.
    if (vertices.empty()) {
        min = max = {};
        return;
    }
    min = max = {vertices[0].px, vertices[0].py, vertices[0].pz};
    for (const auto& v : vertices) {
        min = {std::min(min.x, v.px), std::min(min.y, v.py), std::min(min.z, v.pz)};
        max = {std::max(max.x, v.px), std::max(max.y, v.py), std::max(max.z, v.pz)};
    }
}

bool MeshData::closed() const {
    // Four triangles, a tetrahedron, are the fewest that can enclose a volume.
    if (indices.size() < 12 || indices.size() % 3 != 0) return false;
    // Positions to whole tenths of a millimetre, so corners that faces share by value meet.
    using Point = std::array<std::int64_t, 3>;
    auto key = [&](std::uint32_t i) {
        const Vertex& v = vertices[i];
        // Rounding to a grid also absorbs small float differences: 0.5 and 0.49999998 both become
        // 5000.
        auto q = [](float f) { return static_cast<std::int64_t>(std::lround(f * 1e4f)); };
        return Point{q(v.px), q(v.py), q(v.pz)};
    };
    // Each edge under its lesser end first, +1 when walked that way and -1 the other way: in
    // a closed, consistently wound mesh every edge's walks add up to nothing.
    struct Walk {
        Point from, to;
        int way;
        bool operator<(const Walk& o) const { return std::tie(from, to) < std::tie(o.from, o.to); }
    };
    std::vector<Walk> walks;
    walks.reserve(indices.size());
    double volume = 0;
    for (std::size_t t = 0; t < indices.size(); t += 3) {
        const std::uint32_t c[3] = {indices[t], indices[t + 1], indices[t + 2]};
        for (int e = 0; e < 3; ++e) {
            const Point a = key(c[e]), b = key(c[(e + 1) % 3]);
            // An edge whose ends round to the same point matches neither test and adds no walk, so
            // a triangle squeezed to a line does no harm to the count.
            if (a < b) walks.push_back({a, b, 1});
            if (b < a) walks.push_back({b, a, -1});
        }
        const Vertex &p = vertices[c[0]], &q = vertices[c[1]], &r = vertices[c[2]];
        const Vec3 u{q.px - p.px, q.py - p.py, q.pz - p.pz};
        const Vec3 w{r.px - p.px, r.py - p.py, r.pz - p.pz};
        // Adds six times the signed volume of the tetrahedron between the origin and this
        // triangle. Over a closed mesh the parts outside cancel, wherever the origin lies.
        volume += static_cast<double>(Vec3{p.px, p.py, p.pz}.dot(u.cross(w)));
    }
    std::sort(walks.begin(), walks.end());
    for (std::size_t i = 0; i < walks.size();) {
        int sum = 0;
        std::size_t j = i;
        // Sorting put equal edges side by side, so this runs over one group. Two neighbouring
        // faces walk their edge in opposite directions and give 1 - 1 = 0; an edge at a hole is
        // left with 1 or -1.
        for (; j < walks.size() && !(walks[i] < walks[j]); ++j) sum += walks[j].way;
        if (sum != 0) return false;
        i = j;
    }
    // A mesh turned inside out passes the edge test but has a negative volume, so it is refused
    // here.
    return volume > 0;
}

MeshData MeshData::box() {
    MeshData m;
    // Each face: normal, and two axes spanning it so that u x v = normal (CCW from outside).
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        // Each face gets four vertices of its own, 24 in all, because corners shared between faces
        // could hold only one normal and the edges would look rounded.
        auto base = static_cast<std::uint32_t>(m.vertices.size());
        // The face's centre, half a unit out. For the first face the first corner is (0.5, -0.5,
        // 0.5), and the others follow counter-clockwise.
        Vec3 c = f.n * 0.5f;
        m.add_vertex(c - f.u * 0.5f - f.v * 0.5f, f.n, 0, 0);
        m.add_vertex(c + f.u * 0.5f - f.v * 0.5f, f.n, 1, 0);
        m.add_vertex(c + f.u * 0.5f + f.v * 0.5f, f.n, 1, 1);
        m.add_vertex(c - f.u * 0.5f + f.v * 0.5f, f.n, 0, 1);
        m.add_triangle(base, base + 1, base + 2);
        m.add_triangle(base, base + 2, base + 3);
    }
    return m;
}

MeshData MeshData::cylinder(int segments) {
    MeshData m;
    // Fewer than three segments would enclose nothing.
    segments = std::max(segments, 3);
    const float r = 0.5f;
    // Side.
    for (int i = 0; i <= segments; ++i) {
        // The last step repeats the first position with u = 1 instead of 0; without it the final
        // segment would run the texture backwards across its whole width.
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        // The minus on z makes growing angles run counter-clockwise seen from above, which the
        // winding of the sides and caps relies on.
        Vec3 n{std::cos(a), 0, -std::sin(a)};
        float u = static_cast<float>(i) / static_cast<float>(segments);
        m.add_vertex({n.x * r, -1, n.z * r}, n, u, 0);
        m.add_vertex({n.x * r, 1, n.z * r}, n, u, 1);
    }
    for (int i = 0; i < segments; ++i) {
        auto b = static_cast<std::uint32_t>(i * 2);
        // Even vertices are at the bottom and odd ones at the top, so b, b + 2, b + 3 goes along
        // the bottom and then up.
        m.add_triangle(b, b + 2, b + 3);
        m.add_triangle(b, b + 3, b + 1);
    }
    // Caps.
    for (int side = 0; side < 2; ++side) {
        float y = side == 0 ? 1.0f : -1.0f;
        Vec3 n{0, y, 0};
        // The caps need their own rims, since the side's vertices have normals pointing outwards
        // rather than up or down.
        auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.add_vertex({0, y, 0}, n, 0.5f, 0.5f);
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            float c = std::cos(a), s = -std::sin(a);
            m.add_vertex({c * r, y, s * r}, n, 0.5f + c * 0.5f, 0.5f + s * 0.5f);
        }
        for (int i = 0; i < segments; ++i) {
            auto a = centre + 1 + static_cast<std::uint32_t>(i);
            // The rim runs counter-clockwise only when seen from above, so the bottom cap swaps
            // two corners to face down.
            if (side == 0)
                m.add_triangle(centre, a, a + 1);
            else
                m.add_triangle(centre, a + 1, a);
        }
    }
    return m;
}

namespace {

// Latitude-longitude band of a sphere of radius r from polar angle t0 to t1, shifted in y.
void add_sphere_band(MeshData& m, float r, float y_shift, float t0, float t1, int segments,
                     int rings) {
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int j = 0; j <= rings; ++j) {
        // Rings go from top to bottom: an angle of 0 is the upper pole, where v is 1, and pi the
        // lower one, where v is 0.
        float t = t0 + (t1 - t0) * static_cast<float>(j) / static_cast<float>(rings);
        for (int i = 0; i <= segments; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            Vec3 n{std::sin(t) * std::cos(a), std::cos(t), -std::sin(t) * std::sin(a)};
            m.add_vertex({n.x * r, n.y * r + y_shift, n.z * r}, n,
                         static_cast<float>(i) / static_cast<float>(segments), 1 - t / kPi);
        }
    }
    auto stride = static_cast<std::uint32_t>(segments + 1);
    auto at_pole = [&](int j) {
        float t = t0 + (t1 - t0) * static_cast<float>(j) / static_cast<float>(rings);
        // Needs a tolerance because the sine of a float pi is not exactly 0.
        return std::fabs(std::sin(t)) < 1e-4f;
    };
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < segments; ++i) {
            auto a = base + static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
            auto b = a + stride;
            // A ring at a pole is one point: leave out the triangles that would be lines.
            if (!at_pole(j + 1)) m.add_triangle(a, b, b + 1);
            // Each cell gives two triangles, one with its edge on the lower ring and one with its
            // edge on the upper. A sphere of 3 segments and 2 rings keeps one per cell, 6 in
            // total.
            if (!at_pole(j)) m.add_triangle(a, b + 1, a + 1);
        }
    }
}

}  // namespace

MeshData MeshData::sphere(int segments, int rings) {
    MeshData m;
    // With a single ring both its edges would be poles and no triangle would be left, hence at
    // least 2.
    add_sphere_band(m, 0.5f, 0, 0, kPi, std::max(segments, 3), std::max(rings, 2));
    return m;
}

MeshData MeshData::capsule(int segments, int rings) {
    MeshData m;
    segments = std::max(segments, 3);
    // Counts the rings of each half sphere. One is enough here, as a half has only one pole.
    rings = std::max(rings, 1);
    const float r = 0.5f;
    // The upper half sits on y = 0.5 and reaches y = 1; with the lower half the capsule is 2 high
    // and 1 wide.
    add_sphere_band(m, r, 0.5f, 0, kPi / 2, segments, rings);
    // Straight middle section from y = -0.5 to 0.5.
    auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (int i = 0; i <= segments; ++i) {
        float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        Vec3 n{std::cos(a), 0, -std::sin(a)};
        float u = static_cast<float>(i) / static_cast<float>(segments);
        m.add_vertex({n.x * r, 0.5f, n.z * r}, n, u, 0.75f);
        m.add_vertex({n.x * r, -0.5f, n.z * r}, n, u, 0.25f);
    }
    for (int i = 0; i < segments; ++i) {
        auto b = base + static_cast<std::uint32_t>(i * 2);
        // Here the even vertices are the upper ones, the reverse of cylinder, so the corner order
        // differs to keep the faces outwards.
        m.add_triangle(b, b + 1, b + 3);
        m.add_triangle(b, b + 3, b + 2);
    }
    add_sphere_band(m, r, -0.5f, kPi / 2, kPi, segments, rings);
    return m;
}

MeshData MeshData::plane(int subdivisions) {
    MeshData m;
    int n = std::max(subdivisions, 1);
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(n);
            float v = static_cast<float>(j) / static_cast<float>(n);
            // Covers 10 by 10 units around the origin, facing up. Rows run from z = 5 to z = -5
            // while v grows from 0 to 1.
            m.add_vertex({(u - 0.5f) * 10, 0, (0.5f - v) * 10}, {0, 1, 0}, u, v);
        }
    }
    // Vertices per row, one more than the cells: with 2 subdivisions there are 9 vertices and 8
    // triangles, and the vertex behind a is a + 3.
    auto stride = static_cast<std::uint32_t>(n + 1);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            auto a = static_cast<std::uint32_t>(j) * stride + static_cast<std::uint32_t>(i);
            m.add_triangle(a, a + 1, a + stride + 1);
            m.add_triangle(a, a + stride + 1, a + stride);
        }
    }
    return m;
}

// A unit square in the XY plane facing +Z, with no triangles for its back.
MeshData MeshData::quad() {
    MeshData m;
    m.add_vertex({-0.5f, -0.5f, 0}, {0, 0, 1}, 0, 0);
    m.add_vertex({0.5f, -0.5f, 0}, {0, 0, 1}, 1, 0);
    m.add_vertex({0.5f, 0.5f, 0}, {0, 0, 1}, 1, 1);
    m.add_vertex({-0.5f, 0.5f, 0}, {0, 0, 1}, 0, 1);
    m.add_triangle(0, 1, 2);
    m.add_triangle(0, 2, 3);
    return m;
}

// Groups triangles by the square of side size, in X and Z, that their centre falls in, then
// returns one index range with bounds per occupied square. Height plays no part and the vertices
// stay as they are. Without a triangle or a positive size it returns nothing and leaves the
// indices alone.
std::vector<MeshData::Section> MeshData::split_into_districts(float size) {
    std::vector<Section> sections;
    if (indices.size() < 3 || size <= 0) return sections;
    Vec3 lo, hi;
    bounds(lo, hi);
    const std::size_t triangles = indices.size() / 3;
    // Morton order: the bits of the district's column and row, interleaved.
    auto code = [&](std::size_t t) {
        const Vertex& a = vertices[indices[3 * t]];
        const Vertex& b = vertices[indices[3 * t + 1]];
        const Vertex& c = vertices[indices[3 * t + 2]];
        auto cell = [&](float v, float from) {
            // v is the sum of three corners, so v / 3 is the centre. With size 50, a centre 120
            // from the low edge gives 2.4 and so cell 2. The clamp keeps the cell within the 16
            // bits interleaved below.
            return static_cast<std::uint32_t>(std::clamp((v / 3 - from) / size, 0.0f, 65535.0f));
        };
        const std::uint32_t x = cell(a.px + b.px + c.px, lo.x), z = cell(a.pz + b.pz + c.pz, lo.z);
        // Column bits go to even places and row bits to odd ones: x = 2 and z = 1 give 4 + 2 = 6.
        // Sorting by this tends to put neighbouring districts close together in the index list.
        std::uint32_t m = 0;
        for (int bit = 0; bit < 16; ++bit)
            m |= ((x >> bit) & 1u) << (2 * bit) | ((z >> bit) & 1u) << (2 * bit + 1);
        return m;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order(triangles);
    for (std::size_t t = 0; t < triangles; ++t) order[t] = {code(t), static_cast<std::uint32_t>(t)};
    // Stable, so triangles within a district keep their earlier order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint32_t> sorted;
    sorted.reserve(indices.size());
    for (std::size_t k = 0; k < triangles; ++k) {
        // A changed code starts a new section at the current end of the sorted list, so sections
        // follow one another without gaps. The bounds start inside out, which lets the first
        // vertex set both.
        if (k == 0 || order[k].first != order[k - 1].first)
            sections.push_back({static_cast<std::int32_t>(sorted.size()),
                                0,
                                {1e30f, 1e30f, 1e30f},
                                {-1e30f, -1e30f, -1e30f}});
        Section& s = sections.back();
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t index = indices[3 * std::size_t(order[k].second) + i];
            const Vertex& v = vertices[index];
            // Uses whole triangles, not their centres, so the bounds of neighbouring sections may
            // overlap where a triangle crosses the border.
            s.min = {std::min(s.min.x, v.px), std::min(s.min.y, v.py), std::min(s.min.z, v.pz)};
            s.max = {std::max(s.max.x, v.px), std::max(s.max.y, v.py), std::max(s.max.z, v.pz)};
            sorted.push_back(index);
        }
        s.count += 3;
    }
    // Only now is the old list replaced, since the loop above still reads from it. Each section's
    // start counts in this new order.
    indices = std::move(sorted);
    return sections;
}

}  // namespace fl::render
