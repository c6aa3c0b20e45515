/*
 * Checks meshes and painted textures as plain data in memory, with no window. The shape builders'
 * triangles are walked through their indices to prove size, winding and normals, since dropping
 * back faces relies on these. The same mesh data is then followed through conversion from an
 * engine Mesh and through the split into districts, which reorders indices in place. The texture
 * painters return four bytes a pixel, or an empty buffer for a name they do not know.
 */
#include "render/mesh_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>

#include "render/mesh_cache.hpp"
#include "render/texture_library.hpp"

namespace fl::render {
namespace {

// A builder's mesh with the box it must fill. The closed flag does two jobs: it turns on the
// outward check and is the answer the mesh's own closed() must give.
struct ShapeCase {
    const char* name;
    MeshData mesh;
    Vec3 min, max;
    bool closed;  // normals point away from the centre
};

TEST(MeshDataTest, ShapesHaveTheirSizeOutwardNormalsAndFrontFacesOutside) {
    const ShapeCase cases[] = {
        {"box", MeshData::box(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"cylinder", MeshData::cylinder(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"capsule", MeshData::capsule(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {"sphere", MeshData::sphere(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"plane", MeshData::plane(4), {-5, 0, -5}, {5, 0, 5}, false},
        {"quad", MeshData::quad(), {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Vec3 lo, hi;
        c.mesh.bounds(lo, hi);
        EXPECT_NEAR(lo.x, c.min.x, 1e-4f);
        EXPECT_NEAR(lo.y, c.min.y, 1e-4f);
        EXPECT_NEAR(hi.x, c.max.x, 1e-4f);
        EXPECT_NEAR(hi.y, c.max.y, 1e-4f);
        EXPECT_NEAR(hi.z, c.max.z, 1e-4f);
        // The loop reads three indices at a time, so a remainder would run past the end. The at()
        // calls below throw on an index without a vertex.
        ASSERT_EQ(c.mesh.indices.size() % 3, 0u);
        int inward = 0, backwards = 0;
        for (std::size_t i = 0; i < c.mesh.indices.size(); i += 3) {
            const auto& a = c.mesh.vertices.at(c.mesh.indices[i]);
            const auto& b = c.mesh.vertices.at(c.mesh.indices[i + 1]);
            const auto& d = c.mesh.vertices.at(c.mesh.indices[i + 2]);
            Vec3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pd{d.px, d.py, d.pz};
            // The cross product points to the side from which the corners run counter-clockwise,
            // and its length is twice the triangle's area, so near zero means a degenerate
            // triangle.
            Vec3 face = (pb - pa).cross(pd - pa);
            EXPECT_GT(face.length(), 1e-6f) << "no degenerate triangles";
            // Left unnormalised, because only the sign of the dot products below matters.
            Vec3 n{a.nx + b.nx + d.nx, a.ny + b.ny + d.ny, a.nz + b.nz + d.nz};
            if (face.dot(n) <= 0) ++backwards;
            // The closed shapes are convex and centred on the origin, so the way from the origin
            // to a triangle's centre is outward and the normal must agree with it.
            Vec3 centre = (pa + pb + pd) * (1.0f / 3);
            if (c.closed && n.dot(centre) <= 0) ++inward;
        }
        EXPECT_EQ(backwards, 0) << "counter-clockwise seen from the side the normal faces";
        EXPECT_EQ(inward, 0);
        EXPECT_EQ(c.mesh.closed(), c.closed) << "only the closed shapes may lose their back faces";
        for (const auto& v : c.mesh.vertices)
            EXPECT_NEAR(Vec3(v.nx, v.ny, v.nz).length(), 1.0f, 1e-3f);
    }
}

// A box with one face turned round, or all of them, or with a face missing, is not closed:
// a renderer leaving out its back faces would leave holes.
TEST(MeshDataTest, OnlyAWholeOutwardWoundMeshIsClosed) {
    // Swapping two corners reverses a triangle's winding. The range counts indices, not triangles:
    // 0 to 6 is two triangles, one face of the box. The mesh is taken by value, so the caller's
    // stays as it was.
    auto turned = [](MeshData m, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; i += 3) std::swap(m.indices[i + 1], m.indices[i + 2]);
        return m;
    };
    MeshData open = MeshData::box();
    // Six indices are the two triangles of the last face.
    open.indices.resize(open.indices.size() - 6);
    const std::size_t all = MeshData::box().indices.size();
    EXPECT_TRUE(MeshData::box().closed());
    EXPECT_FALSE(turned(MeshData::box(), 0, 6).closed()) << "one face turned";
    EXPECT_FALSE(turned(MeshData::box(), 0, all).closed()) << "inside out";
    EXPECT_FALSE(open.closed()) << "a face missing";
}

TEST(MeshDataTest, CustomMeshesGetNormalsAndLoseBadTriangles) {
    Mesh m;
    m.shape = MeshShape::Custom;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {5, 5, 5}};
    m.indices = {0, 2, 1, 0, 1, 9};  // the second triangle points past the vertices
    MeshData d = MeshCache::to_mesh_data(m);
    // No triangle uses the fourth vertex, but it is kept, so the indices still point at the same
    // vertices.
    ASSERT_EQ(d.vertices.size(), 4u);
    // One bad index, 9 with only four vertices, drops its whole triangle and leaves the other
    // alone.
    EXPECT_EQ(d.indices, (std::vector<std::uint32_t>{0, 2, 1}));
    // (0,0,1) x (1,0,0) = +y: the made-up normal follows the winding.
    EXPECT_NEAR(d.vertices[0].ny, 1.0f, 1e-5f);
    EXPECT_EQ(d.vertices[0].u, 0.0f) << "missing texture coordinates read as zero";
    // Procedural shapes come from the shared builders.
    Mesh box;
    box.shape = MeshShape::Box;
    // Six faces of two triangles with three indices each.
    EXPECT_EQ(MeshCache::to_mesh_data(box).indices.size(), 36u);
}

// Split into districts, a street 10 m square keeps every triangle: each in its district's
// stretch, inside that stretch's box, after the district's earlier ones as before.
TEST(MeshDataTest, DistrictsKeepEveryTriangleInItsOwnStretch) {
    MeshData street = MeshData::plane(8);
    // A copy of the old order, as the split rearranges the indices of the street itself.
    const MeshData before = street;
    const auto sections = street.split_into_districts(2.5f);
    // The street is 10 m wide, and 10 / 2.5 gives four districts a side, sixteen in all.
    ASSERT_EQ(sections.size(), 16u);
    ASSERT_EQ(street.indices.size(), before.indices.size());
    using Triangle = std::array<std::uint32_t, 3>;
    // Names a triangle by its three indices in order, so the split may move triangles but not
    // renumber vertices or rotate corners.
    auto triangle = [](const MeshData& m, std::size_t t) {
        return Triangle{m.indices[3 * t], m.indices[3 * t + 1], m.indices[3 * t + 2]};
    };
    std::map<Triangle, std::size_t> was;  // each triangle's place before
    for (std::size_t t = 0; t < before.indices.size() / 3; ++t) was[triangle(before, t)] = t;
    // Where the next stretch must begin. Each one starts at the end of the one before, so there
    // are no gaps or overlaps. It counts indices, hence the divisions by three below.
    std::int32_t next = 0;
    std::set<std::pair<int, int>> districts;
    for (const auto& s : sections) {
        EXPECT_EQ(s.first, next);
        next = s.first + s.count;
        std::size_t last = 0;
        std::set<std::pair<int, int>> cells;
        for (std::int32_t t = s.first / 3; t < next / 3; ++t) {
            const auto found = was.find(triangle(street, std::size_t(t)));
            ASSERT_NE(found, was.end()) << "a triangle the mesh did not have";
            // The first triangle of a stretch has no earlier one to compare with, and its old
            // place may be 0.
            EXPECT_TRUE(t == s.first / 3 || found->second > last) << "out of its order";
            last = found->second;
            // Once found, a triangle is taken out, so a second copy would fail the lookup and what
            // is left at the end was lost.
            was.erase(found);
            float cx = 0, cz = 0;
            for (int i = 0; i < 3; ++i) {
                const auto& v = street.vertices[street.indices[std::size_t(3 * t + i)]];
                EXPECT_TRUE(v.px >= s.min.x && v.px <= s.max.x && v.pz >= s.min.z &&
                            v.pz <= s.max.z);
                cx += v.px / 3, cz += v.pz / 3;
            }
            // Adding 5 moves the street from -5..5 to 0..10. A triangle centred on (-4, 3) gives 1
            // / 2.5 and 8 / 2.5, cell (0, 3).
            cells.insert({int((cx + 5) / 2.5f), int((cz + 5) / 2.5f)});
        }
        EXPECT_EQ(cells.size(), 1u) << "one district a stretch";
        districts.insert(cells.begin(), cells.end());
    }
    EXPECT_EQ(next, static_cast<std::int32_t>(street.indices.size()));
    EXPECT_TRUE(was.empty()) << was.size() << " triangles lost";
    // Sixteen different cells from sixteen stretches: no district is spread over two of them.
    EXPECT_EQ(districts.size(), 16u);
}

TEST(TextureLibraryTest, EveryNamedSpriteAndTextureIsPainted) {
    for (const char* name :
         {"circle",     "ring",           "rounded",  "arrow_left", "arrow_right", "arrow_up",
          "arrow_down", "steering_wheel", "pedal",    "pause",      "play",        "home",
          "restart",    "next",           "settings", "music",      "sound",       "coin",
          "star",       "lock",           "check",    "close",      "car",         "video",
          "hand",       "tilt",           "gradient", "shadow"}) {
        auto px = TextureLibrary::paint_sprite(name, 64);
        ASSERT_EQ(px.size(), 64u * 64 * 4) << name;
        int opaque = 0, clear = 0;
        // Alpha is the fourth byte of each pixel. Values between 20 and 128, such as soft edges,
        // count as neither opaque nor clear.
        for (std::size_t i = 3; i < px.size(); i += 4) {
            opaque += px[i] > 128;
            clear += px[i] < 20;
        }
        // Out of 4096 pixels more than 64 must be opaque and more than 64 clear, so a blank image
        // and a solid square both fail.
        EXPECT_GT(opaque, 64) << name << " has a shape";
        EXPECT_GT(clear, 64) << name << " has a background";
    }
    for (const char* name :
         {"asphalt", "road",  "crosswalk", "sidewalk", "grass",     "brick",    "concrete",
          "sand",    "water", "wood",      "metal",    "checker",   "building", "windows",
          "shop",    "roof",  "marker",    "coin",     "taxi_sign", "glass",    "gradient"}) {
        int size = 0;
        TextureLibrary::Mapping mapping;
        float tile = 0;
        bool alpha = false;
        // The painter picks the size itself and returns it with the other settings, so the buffer
        // is measured against that size.
        auto px = TextureLibrary::paint_material(name, size, mapping, tile, alpha);
        EXPECT_EQ(px.size(), static_cast<std::size_t>(size * size * 4)) << name;
        EXPECT_GT(tile, 0) << name;
    }
    int size = 0;
    TextureLibrary::Mapping mapping;
    float tile = 0;
    bool alpha = false;
    EXPECT_TRUE(TextureLibrary::paint_material("plaid", size, mapping, tile, alpha).empty());
    // A prefix does not make an unknown name paintable.
    EXPECT_TRUE(TextureLibrary::paint_material("rim_plaid", size, mapping, tile, alpha).empty());
    EXPECT_TRUE(TextureLibrary::paint_material("decal_plaid", size, mapping, tile, alpha).empty());
    EXPECT_TRUE(TextureLibrary::paint_sprite("plaid", 64).empty());
}

TEST(TextureLibraryTest, RoadMarkingsSitAcrossTheWidth) {
    int size = 0;
    TextureLibrary::Mapping mapping;
    float tile = 0;
    bool alpha = false;
    auto px = TextureLibrary::paint_material("road", size, mapping, tile, alpha);
    EXPECT_EQ(mapping, TextureLibrary::Mapping::AcrossAlong);
    // Turns fractions into the first byte of a pixel, its red. With a size of 256, u 0.05 is
    // column 12. Both fractions must stay below 1, or the index leaves the row or the buffer.
    auto at = [&](float u, float v) {
        int x = static_cast<int>(u * static_cast<float>(size)),
            y = static_cast<int>(v * static_cast<float>(size));
        return &px[static_cast<std::size_t>((y * size + x) * 4)];
    };
    EXPECT_GT(at(0.05f, 0.5f)[0], 200) << "white edge line";
    // White and yellow are both high in red and asphalt is low, so one byte tells paint from road.
    // Along v the dash is there at 0.25 and gone at 0.75.
    EXPECT_GT(at(0.5f, 0.25f)[0], 200) << "yellow centre dash";
    EXPECT_LT(at(0.5f, 0.75f)[0], 120) << "gap between dashes";
    EXPECT_LT(at(0.3f, 0.5f)[0], 120) << "asphalt in the lane";
}

}  // namespace
}  // namespace fl::render
