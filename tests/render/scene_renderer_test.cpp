#include "render/scene_renderer.hpp"

#include <gtest/gtest.h>

#include "engine/mesh.hpp"
#include "gl_fixture.hpp"
#include "render/gl_functions.hpp"
#include "render/mesh_cache.hpp"
#include "render/text_painter.hpp"
#include "render/ui_batcher.hpp"

namespace fl::render {
namespace {

class SceneRendererTest : public test::GlFixture {
  protected:
    void SetUp() override {
        width = 640;
        height = 360;
        GlFixture::SetUp();
    }

    // A camera 10 m above a ground plane 4 km across, looking toward `target`.
    SceneRenderer::View open_view(Vec3 target) const { return look({0, 10, 0}, target, 5000); }
    static std::vector<SceneRenderer::Item> ground(const GpuMesh& plane) {
        std::vector<SceneRenderer::Item> items(1);
        items[0].mesh = &plane;
        items[0].model = Mat4::scale({2000, 1, 2000});
        return items;
    }
};

// The coarse mesh takes over beyond its distance from the camera, measured to the item's
// origin in any direction; items without one always keep theirs.
TEST(SceneRendererPick, CoarseMeshBeyondItsDistanceOnly) {
    const GpuMesh near, coarse;
    SceneRenderer::Item item;
    item.mesh = &near;
    item.coarse = &coarse;
    item.coarse_distance = 50;
    item.model = Mat4::translation({10, 0, 20});
    const struct {
        Vec3 camera;
        const GpuMesh* drawn;
    } cases[] = {
        {{10, 0, 20}, &near},    {{10, 0, 69}, &near},   {{10, 0, 71}, &coarse},
        {{10, 0, -31}, &coarse}, {{-20, 40, 20}, &near}, {{-40, 40, 20}, &coarse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneRenderer::pick(item, c.camera), c.drawn)
            << c.camera.x << " " << c.camera.y << " " << c.camera.z;
    item.coarse = nullptr;
    EXPECT_EQ(SceneRenderer::pick(item, {1000, 0, 0}), &near);
}

TEST_F(SceneRendererTest, ShadersCompileInBothDialects) {
    for (auto dialect : {ShaderProgram::Dialect::Desktop, ShaderProgram::Dialect::Es}) {
        SceneRenderer scene;
        UiBatcher ui;
        std::string error;
        EXPECT_TRUE(scene.init(dialect, 256, error)) << error;
        EXPECT_TRUE(ui.init(dialect, error)) << error;
    }
}

TEST_F(SceneRendererTest, LitBoxOnGroundCastsShadow) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 1024, error)) << error;
    GpuMesh plane(MeshData::plane());
    GpuMesh box(MeshData::box());
    GpuMesh cylinder(MeshData::cylinder());
    GpuMesh capsule(MeshData::capsule());

    std::vector<SceneRenderer::Item> items(4);
    items[0].mesh = &plane;
    items[0].model = Mat4::scale({4, 1, 4});
    items[0].color[0] = items[0].color[1] = items[0].color[2] = 0.8f;
    items[1].mesh = &box;
    items[1].model = Mat4::translation({0, 1, 0}) * Mat4::scale({2, 2, 2});
    items[1].color[1] = items[1].color[2] = 0.2f;  // red
    items[2].mesh = &cylinder;
    items[2].model = Mat4::translation({-4, 1, 2});
    items[2].color[0] = 0.2f;
    items[3].mesh = &capsule;
    items[3].model = Mat4::translation({4, 1, 2});
    items[3].color[2] = 0.1f;

    SceneRenderer::View view = look(Vec3{0, 6, 12}, Vec3{0, 0.5f, 0}, 500);
    SceneRenderer::Lighting light;
    light.direction = {0.6f, -1.0f, 0.2f};  // shadow falls to +x of the box
    scene.render(view, light, items);
    auto shot = grab();
    keep(shot, "scene_basic");

    auto at = [&](Vec3 world) { return seen(shot, view, world); };
    const auto* red = at({0, 2.0f, 0.3f});  // the lit top face
    EXPECT_GT(red[0], 120);
    EXPECT_LT(red[1], 80);
    const auto* shadowed = at({1.8f, 0, 0});
    const auto* open_ground = at({-2.0f, 0, 3.0f});
    EXPECT_LT(shadowed[0] + 30, open_ground[0]) << "ground behind the box lies in its shadow";
    const auto* sky = shot.pixel(width / 2, 2);
    EXPECT_GT(sky[2], sky[0]) << "clear colour is sky blue";
}

// Near the camera a mesh is drawn as it is, but casts its shadow with its coarse version. Here
// the coarse one is a box three times the ball's size, so the shadow shows which one cast it.
TEST_F(SceneRendererTest, ShadowsComeFromTheCoarseMeshEvenNearTheCamera) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 1024, error)) << error;
    GpuMesh plane(MeshData::plane());
    MeshData ball_data = MeshData::sphere();
    MeshData box_data = MeshData::box();
    for (auto& v : box_data.vertices) {
        v.px *= 3;
        v.py *= 3;
        v.pz *= 3;
    }
    GpuMesh ball(ball_data), big_box(box_data);

    std::vector<SceneRenderer::Item> items(2);
    items[0].mesh = &plane;
    items[0].model = Mat4::scale({12, 1, 12});
    items[0].color[0] = items[0].color[1] = items[0].color[2] = 0.8f;
    items[1].mesh = &ball;
    items[1].coarse = &big_box;
    items[1].coarse_distance = 50;
    items[1].model = Mat4::translation({0, 0.5f, 0});
    items[1].color[1] = items[1].color[2] = 0.2f;  // red

    SceneRenderer::View view = look(Vec3{0, 6, 8}, Vec3{0, 0.5f, 0}, 200);
    SceneRenderer::Lighting light;
    light.direction = {0.05f, -1.0f, 0.05f};
    scene.render(view, light, items);
    const long ground = 2;
    EXPECT_EQ(scene.triangles(),
              static_cast<long>(ball_data.indices.size() + box_data.indices.size()) / 3 + ground)
        << "the ball in view, the box in the shadow map";
    auto shot = grab();
    keep(shot, "scene_coarse_shadow");

    auto at = [&](Vec3 world) { return seen(shot, view, world); };
    const auto* ball_top = at({0, 0.9f, 0.3f});
    EXPECT_GT(ball_top[0], ball_top[1] + 60) << "the ball shows";
    const auto* beside = at({1.1f, 1.0f, 1.1f});
    EXPECT_LT(beside[0], beside[1] + 30) << "where only the box would stand, nothing red shows";
    const auto* box_shadow = at({1.1f, 0, 1.1f});
    const auto* open_ground = at({-3.5f, 0, 3.0f});
    EXPECT_LT(box_shadow[0] + 30, open_ground[0]) << "the box's shadow, far outside the ball's";
}

// Under an open sky the ground fades into the sky's own colour at the horizon, so no edge
// shows where the ground or the far plane ends; overhead the sky turns deeper blue.
TEST_F(SceneRendererTest, OpenSkyMeetsTheFoggedGroundAtTheHorizon) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 256, error)) << error;
    GpuMesh plane(MeshData::plane());
    std::vector<SceneRenderer::Item> items = ground(plane);
    items[0].color[0] = 0.3f, items[0].color[1] = 0.6f, items[0].color[2] = 0.2f;

    SceneRenderer::View view = open_view({0, 10, -100});
    view.clear[0] = view.clear[1] = view.clear[2] = 0;  // the sky must cover it all
    SceneRenderer::Lighting light;
    light.open_sky = true;
    light.shadows = false;
    scene.render(view, light, items);
    auto shot = grab();
    keep(shot, "scene_open_sky");

    // One degree of view is six rows: the ground 4 rows down lies some 900 m away.
    const int h = height / 2;
    const auto* sky = shot.pixel(width / 2, h - 2);
    const auto* far_ground = shot.pixel(width / 2, h + 4);
    const auto* near_ground = shot.pixel(width / 2, height - 2);
    const auto* top = shot.pixel(width / 2, 0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(sky[c], far_ground[c], 8) << "channel " << c;
    EXPECT_GT(near_ground[1], near_ground[0] + 40) << "the near ground keeps its colour";
    EXPECT_GT(top[2] - top[0], sky[2] - sky[0] + 20) << "deeper blue overhead";
    EXPECT_GT(top[0] + top[1] + top[2], 150) << "the clear colour never shows";
}

// Under the horizon the sky goes as one row of tall cells: with nothing in front of it, it
// still fills the picture down to its foot, in the air's colour, for far fewer triangles.
TEST_F(SceneRendererTest, TheSkyUnderTheHorizonIsOneRowOfCells) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 256, error)) << error;
    SceneRenderer::Lighting light;
    light.open_sky = true;
    light.shadows = false;
    light.direction = Vec3{0.3f, -0.5f, -1}.normalized();  // the sun behind the camera
    SceneRenderer::View up = open_view({0, 110, -100});
    up.clear[0] = up.clear[1] = up.clear[2] = 0;
    scene.render(up, light, {});
    const long all_rows = scene.triangles();

    SceneRenderer::View level = open_view({0, 10, -100});
    level.clear[0] = level.clear[1] = level.clear[2] = 0;
    scene.render(level, light, {});
    auto shot = grab();
    keep(shot, "scene_sky_under_horizon");
    EXPECT_LT(scene.triangles(), all_rows * 2 / 3);
    const auto* horizon = shot.pixel(width / 2, height / 2 + 2);
    for (int y : {height * 3 / 4, height - 1}) {
        for (int x : {0, width / 2, width - 1}) {
            const auto* p = shot.pixel(x, y);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], horizon[c], 12) << x << "," << y;
        }
    }
}

// The sun's disc shows where the sun stands, at the top, middle or foot of the picture (only
// the cells near it draw the disc), and nowhere else.
TEST_F(SceneRendererTest, TheSunsDiscShowsWhereTheSunStands) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 256, error)) << error;
    GpuMesh plane(MeshData::plane());
    std::vector<SceneRenderer::Item> items = ground(plane);
    SceneRenderer::View view = open_view({0, 30, -100});
    for (float up : {0.05f, 0.2f, 0.45f}) {
        SceneRenderer::Lighting light;
        light.open_sky = true;
        light.shadows = false;
        const Vec3 sun = Vec3{0.1f, up, -1}.normalized();
        light.direction = sun * -1.0f;
        scene.render(view, light, items);
        auto shot = grab();
        Vec3 ndc = (view.projection * view.view).project(view.position + sun * 1000);
        ASSERT_LT(std::fabs(ndc.y), 1.0f);
        int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * float(width));
        int y = static_cast<int>((0.5f - ndc.y * 0.5f) * float(height));
        const auto* disc = shot.pixel(x, y);
        const auto* beside = shot.pixel(x > width / 2 ? 2 : width - 3, y);
        EXPECT_GT(disc[0] + disc[1] + disc[2], 700) << "sun at height " << up;
        EXPECT_LT(beside[0] + beside[1] + beside[2], disc[0] + disc[1] + disc[2] - 60)
            << "sun at height " << up;
    }
}

// A row of boxes in one material, each its own colour, and a see-through pane in front:
// the boxes are one draw (and one into the shadow map), yet every box keeps its colour.
TEST_F(SceneRendererTest, CopiesOfAMeshDrawTogetherInTheirOwnColours) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 512, error)) << error;
    GpuMesh box(MeshData::box());
    std::vector<SceneRenderer::Item> items;
    for (int i = 0; i < 8; ++i) {
        SceneRenderer::Item it;
        it.mesh = &box;
        it.model = Mat4::translation({float(i - 4) * 1.5f + 0.75f, 0.5f, 0});
        it.color[0] = i % 2 == 0 ? 1.0f : 0.05f;  // red, blue, red, ...
        it.color[1] = 0.05f;
        it.color[2] = i % 2 == 0 ? 0.05f : 1.0f;
        items.push_back(it);
    }
    SceneRenderer::Item pane;
    pane.mesh = &box;
    pane.model = Mat4::translation({0, 2.5f, 3}) * Mat4::scale({1, 1, 0.1f});
    pane.color[3] = 0.5f;
    pane.cast_shadow = false;
    items.push_back(pane);

    SceneRenderer::View view = look(Vec3{0, 1.5f, 8}, Vec3{0, 0.5f, 0}, 100);
    scene.render(view, SceneRenderer::Lighting{}, items);
    EXPECT_EQ(scene.draw_calls(), 3) << "shadow map, the boxes, the pane";
    auto shot = grab();
    auto at = [&](Vec3 world) { return seen(shot, view, world); };
    for (int i = 0; i < 8; ++i) {
        const auto* p = at({float(i - 4) * 1.5f + 0.75f, 0.5f, 0.5f});
        if (i % 2 == 0)
            EXPECT_GT(p[0], p[2] + 40) << "box " << i << " is red";
        else
            EXPECT_GT(p[2], p[0] + 40) << "box " << i << " is blue";
    }
}

// The ground's layers (the land, paving on it, a road on the paving) lie under what stands
// on them and under each other. Each pixel is shaded once: by what shows there, whatever
// order the layers come in.
TEST_F(SceneRendererTest, TheGroundsLayersShadeOnlyWhatShows) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 512, error)) << error;
    scene.count_fragments(true);
    GpuMesh plane(MeshData::plane());
    GpuMesh box(MeshData::box());
    auto item = [](const GpuMesh& mesh, Mat4 model, float r, float g, float b) {
        SceneRenderer::Item it;
        it.mesh = &mesh;
        it.model = model;
        it.color[0] = r;
        it.color[1] = g;
        it.color[2] = b;
        return it;
    };
    const std::vector<SceneRenderer::Item> layers = {
        item(box, Mat4::translation({0, -0.5f, 0}) * Mat4::scale({400, 1, 400}), 0.1f, 0.8f, 0.1f),
        item(plane, Mat4::translation({0, 0.02f, 0}) * Mat4::scale({2.4f, 1, 2.4f}), 0.5f, 0.5f,
             0.5f),
        item(plane, Mat4::translation({0, 0.05f, 0}) * Mat4::scale({0.6f, 1, 2.4f}), 0.1f, 0.1f,
             0.1f),
    };
    const SceneRenderer::Item standing =
        item(box, Mat4::translation({0, 1, 0}) * Mat4::scale({2, 2, 2}), 0.9f, 0.1f, 0.1f);

    const SceneRenderer::View view = look({0, 30, 0}, {0, 0, 0}, 500, {0, 0, -1});
    auto at = [&](const Screenshot& shot, Vec3 world) {
        Vec3 ndc = (view.projection * view.view).project(world);
        int x = static_cast<int>((ndc.x * 0.5f + 0.5f) * float(width));
        int y = static_cast<int>((0.5f - ndc.y * 0.5f) * float(height));
        return shot.pixel(x, y);
    };
    // The land first and the box last, then the other way round. (The plane is 10 m across.)
    for (bool box_first : {false, true}) {
        std::vector<SceneRenderer::Item> items = layers;
        items.insert(box_first ? items.begin() : items.end(), standing);
        scene.render(view, SceneRenderer::Lighting{}, items);
        const long shaded = scene.fragments();
        const Screenshot shot = grab();
        keep(shot, box_first ? "ground_layers_box_first" : "ground_layers");
        EXPECT_LT(shaded, width * height * 21 / 20) << "box first " << box_first;
        EXPECT_GE(shaded, width * height) << "box first " << box_first;
        const auto* land = at(shot, {20, 0, 0});
        EXPECT_GT(land[1], land[0] + 60) << "the land shows round the paving";
        const auto* paving = at(shot, {8, 0.02f, 0});
        EXPECT_NEAR(paving[0], paving[1], 8) << "grey paving";
        EXPECT_GT(paving[0], 60);
        const auto* road = at(shot, {0, 0.05f, 8});
        EXPECT_LT(road[0], paving[0] - 30) << "the dark road on the paving";
        const auto* top = at(shot, {0, 2, 0});
        EXPECT_GT(top[0], top[1] + 60) << "the red box on the road";
    }
}

// Back faces are left out only where none can show: on a closed opaque mesh seen from
// outside. Seen from inside (a room), or when the mesh is open or see-through, both sides
// draw; a mirroring transform turns which faces are the back ones.
TEST_F(SceneRendererTest, BackFacesGoOnlyWhereNoneCanShow) {
    GpuMesh box(MeshData::box());
    GpuMesh plane(MeshData::plane());
    auto item = [](const GpuMesh& mesh, Mat4 model, float alpha = 1) {
        SceneRenderer::Item it;
        it.mesh = &mesh;
        it.model = model;
        it.color[3] = alpha;
        return it;
    };
    const Mat4 room = Mat4::scale({8, 4, 8});
    const struct {
        const char* what;
        SceneRenderer::Item item;
        Vec3 camera;
        int facing;
    } cases[] = {
        {"box from outside", item(box, room), {0, 0, 20}, 1},
        {"box from inside", item(box, room), {0, 1, 3}, 0},
        {"just outside, nearer than the near plane", item(box, room), {0, 0, 4.2f}, 0},
        {"mirrored box", item(box, Mat4::scale({-8, 4, 8})), {0, 0, 20}, -1},
        {"open plane", item(plane, Mat4::identity()), {0, 5, 0}, 0},
        {"see-through box", item(box, room, 0.5f), {0, 0, 20}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneRenderer::facing(c.item, c.camera), c.facing) << c.what;

    // The room's walls still show from inside it.
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 256, error)) << error;
    std::vector<SceneRenderer::Item> items = {item(box, room)};
    items[0].color[1] = items[0].color[2] = 0.1f;
    SceneRenderer::View view = look(Vec3{0, 1, 3}, Vec3{0, 1, -3}, 100);
    view.clear[0] = view.clear[1] = view.clear[2] = 0;
    scene.render(view, SceneRenderer::Lighting{}, items);
    const Screenshot shot = grab();
    const auto* wall = shot.pixel(width / 2, height / 2);
    EXPECT_GT(wall[0], wall[2] + 40) << "the red far wall";
}

// A frame handed to the rasteriser draw by draw, each batch waited for two batches on, is
// the same picture as the frame in one go: shadows, opaque parts and the see-through pane.
TEST_F(SceneRendererTest, AFrameInSmallBatchesLooksTheSame) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 512, error)) << error;
    GpuMesh plane(MeshData::plane());
    GpuMesh box(MeshData::box());
    GpuMesh cylinder(MeshData::cylinder());
    GpuMesh capsule(MeshData::capsule());
    std::vector<SceneRenderer::Item> items;
    auto add = [&](const GpuMesh& mesh, Mat4 model, float r, float g, float b, float a) {
        SceneRenderer::Item it;
        it.mesh = &mesh;
        it.model = model;
        it.color[0] = r, it.color[1] = g, it.color[2] = b, it.color[3] = a;
        items.push_back(it);
    };
    add(plane, Mat4::scale({8, 1, 8}), 0.8f, 0.8f, 0.8f, 1);
    for (int i = 0; i < 6; ++i) {
        const float x = float(i - 3) * 1.6f;
        add(i % 3 == 0   ? box
            : i % 3 == 1 ? cylinder
                         : capsule,
            Mat4::translation({x, 0.8f, 0}), i % 2 == 0 ? 0.9f : 0.1f, 0.3f,
            i % 2 == 0 ? 0.1f : 0.9f, 1);
    }
    add(box, Mat4::translation({0, 1.5f, 3}) * Mat4::scale({3, 1, 0.1f}), 0.2f, 0.9f, 0.2f, 0.5f);

    SceneRenderer::View view = look(Vec3{0, 4, 9}, Vec3{0, 0.5f, 0}, 100);
    SceneRenderer::Lighting light;
    light.direction = {0.6f, -1.0f, 0.2f};
    scene.render(view, light, items);
    const Screenshot whole = grab();
    scene.binning().set(1);
    scene.render(view, light, items);
    const Screenshot batched = grab();
    keep(batched, "scene_batched");
    EXPECT_TRUE(whole.rgba == batched.rgba);
}

// One mesh, one blue material, four quads lit only from the sky: the plain quad takes the
// material's blue, a quad of its own colour stays red, and a glowing one shines at its full
// colour whatever the light.
TEST_F(SceneRendererTest, VerticesKeepTheirOwnColourAndGlowInOneDraw) {
    SceneRenderer scene;
    std::string error;
    ASSERT_TRUE(scene.init(ShaderProgram::Dialect::Desktop, 0, error)) << error;
    Mesh m;
    m.shape = MeshShape::Custom;
    struct Quad {
        float x;
        bool own;
        float glow;
    };
    const Quad quads[] = {{-3, false, 0}, {-1, true, 0}, {1, true, 1}, {3, false, 1}};
    for (const Quad& q : quads) {
        const auto base = static_cast<std::uint32_t>(m.positions.size());
        for (Vec2 c :
             {Vec2{-0.8f, -0.8f}, Vec2{0.8f, -0.8f}, Vec2{0.8f, 0.8f}, Vec2{-0.8f, 0.8f}}) {
            m.positions.push_back({q.x + c.x, c.y, 0});
            m.normals.push_back({0, 0, 1});
            m.colors.push_back(q.own ? Color::rgb(230, 30, 30) : Color::white());
            m.own_color.push_back(q.own ? 1 : 0);
            m.glow.push_back(q.glow);
        }
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    GpuMesh mesh(MeshCache::to_mesh_data(m));
    std::vector<SceneRenderer::Item> items(1);
    items[0].mesh = &mesh;
    items[0].color[0] = items[0].color[1] = 0.1f;  // blue

    SceneRenderer::View view = look(Vec3{0, 0, 8}, Vec3{0, 0, 0}, 100);
    SceneRenderer::Lighting light;
    light.direction = {0, 0, 1};  // from behind the quads: only the sky lights their faces
    light.shadows = false;
    light.fog_density = 0;
    scene.render(view, light, items);
    EXPECT_EQ(scene.draw_calls(), 1);
    auto shot = grab();
    keep(shot, "scene_vertex_flags");
    auto at = [&](float x) {
        Vec3 ndc = (view.projection * view.view).project({x, 0, 0});
        return shot.pixel(static_cast<int>((ndc.x * 0.5f + 0.5f) * float(width)), height / 2);
    };
    const auto *plain = at(-3), *own = at(-1), *own_glow = at(1), *glow = at(3);
    EXPECT_GT(plain[2], plain[0] + 20) << "takes the material's blue";
    EXPECT_GT(own[0], own[2] + 20) << "keeps its red";
    EXPECT_GT(own_glow[0], own[0] + 60) << "a glowing red shines";
    EXPECT_GT(own_glow[0], own_glow[2] + 100);
    EXPECT_GT(glow[2], plain[2] + 60) << "a glowing blue shines";
}

TEST_F(SceneRendererTest, UiTextAndPanelsDraw) {
    UiBatcher ui;
    TextPainter text;
    std::string error;
    ASSERT_TRUE(ui.init(ShaderProgram::Dialect::Desktop, error)) << error;
    ASSERT_TRUE(text.init("", error)) << error;
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    ui.begin(width, height);
    text.begin_frame();
    ui.rounded_rect(200, 120, 240, 90, 24, {0.1f, 0.6f, 0.2f, 1});
    TextLayout::Style style;
    style.size = 40;
    style.horizontal = TextLayout::Horizontal::Center;
    style.vertical = TextLayout::Vertical::Middle;
    text.draw(ui, "PLAY", 200, 120, 240, 90, style, {1, 1, 1, 1});
    ui.end();
    auto shot = grab();
    keep(shot, "ui_basic");
    int white = 0, green = 0;
    for (int y = 120; y < 210; ++y) {
        for (int x = 200; x < 440; ++x) {
            const auto* p = shot.pixel(x, y);
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++white;
            if (p[1] > 120 && p[0] < 60) ++green;
        }
    }
    EXPECT_GT(white, 400) << "glyph pixels of PLAY";
    EXPECT_GT(green, 10000);
    EXPECT_LT(shot.pixel(201, 121)[1], 60) << "rounded corner leaves the background";
}

}  // namespace
}  // namespace fl::render
