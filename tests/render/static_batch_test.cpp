#include "render/static_batch.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/mesh.hpp"
#include "gl_fixture.hpp"
#include "render/texture.hpp"

namespace fl::render {
namespace {

class StaticBatchTest : public test::GlFixture {
  protected:
    void SetUp() override {
        width = 480;
        height = 270;
        GlFixture::SetUp();
    }
};

// A street corner as separate parts and merged: the same picture from fewer meshes. The
// parts use every way of making texture coordinates, colours of their own, one texture,
// and a see-through pane that must stay apart.
TEST_F(StaticBatchTest, MergedPartsLookAsTheyDidApart) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 512, error)) << error;
    std::vector<std::uint8_t> checker(8 * 8 * 4);
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t c = ((i % 8) + (i / 8)) % 2 == 0 ? 255 : 90;
        for (int k = 0; k < 3; ++k) checker[std::size_t(i * 4 + k)] = c;
        checker[std::size_t(i * 4 + 3)] = 255;
    }
    Texture tex;
    tex.create(8, 8, 4, checker.data(), false, true);
    auto box_mesh = make_shape(MeshShape::Box);
    GpuMesh box(MeshData::box());

    using Uv = SceneRenderer::Item::Uv;
    const Vec3 corner{50, 0, 50};  // all within one block
    auto part = [&](Vec3 at, Vec3 size, float r, float g, float b, Uv uv) {
        StaticBatch::Part p;
        p.mesh = box_mesh.get();
        p.item.mesh = &box;
        p.item.model = Mat4::translation(at + corner) * Mat4::scale(size);
        p.item.color[0] = r;
        p.item.color[1] = g;
        p.item.color[2] = b;
        p.item.texture = &tex;
        p.item.uv = uv;
        p.item.tile = 0.5f;
        p.item.object_scale = size;
        return p;
    };
    std::vector<StaticBatch::Part> parts = {
        part({0, -0.5f, 0}, {30, 1, 30}, 0.6f, 0.8f, 0.6f, Uv::Tiled),          // ground
        part({0, 0.05f, 0}, {4, 0.1f, 30}, 0.5f, 0.5f, 0.5f, Uv::AcrossAlong),  // road
        part({-5, 2, -3}, {3, 4, 3}, 0.9f, 0.4f, 0.3f, Uv::Tiled),              // building
        part({5, 1.5f, -2}, {2, 3, 2}, 0.3f, 0.4f, 0.9f, Uv::Mesh),             // kiosk
    };
    StaticBatch::Part pane = part({0, 1.5f, 4}, {2, 2, 0.1f}, 1, 1, 1, Uv::Mesh);
    pane.item.color[3] = 0.5f;
    parts.push_back(pane);

    SceneRenderer::View view = look(Vec3{2, 6, 14} + corner, Vec3{0, 0.5f, 0} + corner, 200);
    SceneRenderer::Lighting light;
    light.direction = {0.5f, -1.0f, 0.3f};

    std::vector<SceneRenderer::Item> apart;
    for (const auto& p : parts) apart.push_back(p.item);
    scene.render(view, light, apart);
    const Screenshot before = grab();
    keep(before, "static_apart");

    StaticBatch batch;
    batch.build(parts);
    EXPECT_EQ(batch.merged_parts(), 4u);
    // What lies flat (kept out of the shadow map), what stands, and the pane on its own.
    EXPECT_EQ(batch.items().size(), 3u);
    scene.render(view, light, batch.items());
    const Screenshot after = grab();
    keep(after, "static_merged");

    int differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                differ += std::abs(int(before.pixel(x, y)[k]) - int(after.pixel(x, y)[k])) > 24;
    EXPECT_LT(differ, width * height / 500) << "pixels that changed when merged";
}

// A city block of 400 houses merges into one mesh in districts. A street's view draws only
// the districts it sees, and the shadow map those the light sees: a tower behind the camera
// still throws its shadow into the picture. The picture is the one the whole mesh gives.
TEST_F(StaticBatchTest, AMergedCityDrawsOnlyTheDistrictsInView) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 512, error)) << error;
    auto box_mesh = make_shape(MeshShape::Box);
    GpuMesh box(MeshData::box());
    auto part = [&](Vec3 at, Vec3 size) {
        StaticBatch::Part p;
        p.mesh = box_mesh.get();
        p.item.mesh = &box;
        p.item.model = Mat4::translation(at) * Mat4::scale(size);
        p.item.color[0] = 0.4f + 0.5f * std::fmod(at.x * 0.013f, 1.0f);
        p.item.color[1] = 0.4f + 0.5f * std::fmod(at.z * 0.017f, 1.0f);
        return p;
    };
    std::vector<StaticBatch::Part> parts;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j)
            parts.push_back(
                part({15.0f + 28.0f * float(i), 4, 15.0f + 28.0f * float(j)}, {8, 8, 8}));
    parts.push_back(part({309, 30, 318}, {6, 60, 6}));  // the tower, in the street

    StaticBatch batch;
    batch.build(parts);
    ASSERT_EQ(batch.items().size(), 1u);
    const SceneRenderer::Item& city = batch.items()[0];
    ASSERT_NE(city.sections, nullptr);
    std::int32_t next = 0;
    for (const auto& piece : *city.sections) {
        EXPECT_EQ(piece.first, next) << "the districts follow each other";
        next = piece.first + piece.count;
    }
    EXPECT_EQ(next, city.mesh->index_count()) << "every triangle lies in a district";

    // Down the street, away from the tower's district.
    SceneRenderer::View view = look(Vec3{309, 2, 300}, Vec3{309, 0, 250}, 400);
    SceneRenderer::Lighting light;
    light.direction = Vec3{0, -1.0f, -0.9f}.normalized();  // from behind the camera
    light.shadow_distance = 60;

    GpuMesh plane(MeshData::plane());
    SceneRenderer::Item ground;
    ground.mesh = &plane;
    ground.model = Mat4::translation({300, 0, 300}) * Mat4::scale({600, 1, 600});
    auto with_ground = [&](std::vector<SceneRenderer::Item> items) {
        items.push_back(ground);
        return items;
    };
    std::vector<SceneRenderer::Item> whole = batch.items();
    whole[0].sections = nullptr;
    scene.render(view, light, with_ground(whole));
    const Screenshot all = grab();
    const long all_triangles = scene.triangles();
    scene.render(view, light, with_ground(batch.items()));
    const Screenshot pieces = grab();
    keep(pieces, "static_districts");
    EXPECT_TRUE(all.rgba == pieces.rgba);
    EXPECT_LT(scene.triangles(), all_triangles / 2);

    // The tower's shadow: without it, the street ahead is lit.
    std::vector<StaticBatch::Part> no_tower(parts.begin(), parts.end() - 1);
    StaticBatch open;
    open.build(no_tower);
    scene.render(view, light, with_ground(open.items()));
    const Screenshot lit = grab();
    int darker = 0;
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x) darker += pieces.pixel(x, y)[1] + 30 < lit.pixel(x, y)[1];
    EXPECT_GT(darker, width * height / 50) << "pixels in the tower's shadow";
}

}  // namespace
}  // namespace fl::render
