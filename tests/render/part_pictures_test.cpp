// A part's picture in the window: the subject drawn on its own in the replacement material,
// framed to fill the picture's square, on a clear background, and drawn again only when what
// it shows changes.
#include <gtest/gtest.h>

#include "engine/image.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/part_picture.hpp"
#include "render/gl_fixture.hpp"
#include "render/gl_functions.hpp"
#include "render/part_pictures.hpp"
#include "render/ui_renderer.hpp"
#include "render/world_renderer.hpp"
#include "scenes/ui_builder.hpp"
#include "support/test_runtime.hpp"

namespace fl::render {
namespace {

class PartPicturesTest : public test::GlFixture {
  protected:
    void SetUp() override {
        width = 320;
        height = 180;
        GlFixture::SetUp();
        if (IsSkipped()) return;
        std::string error;
        ASSERT_TRUE(world.init(ShaderProgram::Dialect::Desktop, 0, error)) << error;
        ASSERT_TRUE(ui.init(ShaderProgram::Dialect::Desktop, error)) << error;
        t->app().set_screen_size(width, height);
    }

    GameObject* box(GameObject* parent, Vec3 at, Vec3 size, const MaterialPtr& m) {
        GameObject* o = t->create("Box", parent);
        o->local_position = at;
        o->local_scale = size;
        o->add<MeshRenderer>(make_shape(MeshShape::Box), m);
        return o;
    }
    // Counts the frame's pixels in the picture's square that are mostly this colour.
    int count(const Screenshot& shot, int r, int g, int b) {
        int n = 0;
        for (int y = 40; y < 140; ++y)
            for (int x = 110; x < 210; ++x) {
                const auto* p = shot.pixel(x, y);
                if (std::abs(p[0] - r) < 60 && std::abs(p[1] - g) < 60 && std::abs(p[2] - b) < 60)
                    ++n;
            }
        return n;
    }
    Screenshot frame() {
        pictures.draw(*t.rt, world);
        gl.Viewport(0, 0, width, height);
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        ui.draw(*t.rt, world.textures(), width, height, &pictures);
        return grab();
    }

    fl::test::TestRuntime t;
    WorldRenderer world;
    UiRenderer ui;
    PartPictures pictures;
};

TEST_F(PartPicturesTest, DrawsTheSubjectInTheReplacementOnAClearSquareAndOnlyWhenItChanges) {
    const auto paint = make_material("Paint", Color::rgb(220, 30, 30));
    const auto green = make_material("Green", Color::rgb(30, 200, 40));
    // A flat part far off in the world, not shown (like a roof board that is not fitted),
    // with a blue child that is shown and a white one that is not.
    GameObject* car = t->create("Car");
    car->local_position = {40, 3, -25};
    GameObject* part = t->create("Part", car);
    part->local_position = {0, 1, 0.5f};
    part->set_active(false);
    box(part, {0, 0, 0}, {2, 0.3f, 1}, paint);
    box(part, {0, 0.3f, 0}, {0.6f, 0.3f, 0.6f}, make_material("Blue", Color::rgb(30, 40, 220)));
    box(part, {0, 0.6f, 0}, {0.6f, 0.3f, 0.6f}, make_material("White", Color::white()))
        ->set_active(false);

    GameObject* canvas = ui::canvas(*t.rt, "Canvas");
    GameObject* tile = ui::image(*t.rt, canvas, "Picture", Place::anchored(0.5f, 0.5f, 400, 400),
                                 Color::rgb(0, 0, 0));
    auto* picture = tile->add<PartPicture>();
    picture->subject = part;
    picture->replace = paint;
    picture->with = green;
    picture->view = {30, 0, 0};
    t.frames(1);

    Screenshot shot = frame();
    keep(shot, "part_picture");
    EXPECT_EQ(pictures.drawn(), 1);
    EXPECT_GT(count(shot, 30, 200, 40), 1000) << "the part in the replacement, filling the square";
    EXPECT_GT(count(shot, 30, 40, 220), 100) << "what is shown under it";
    EXPECT_EQ(count(shot, 220, 30, 30), 0) << "not its own paint";
    EXPECT_EQ(count(shot, 255, 255, 255), 0) << "not what is hidden under it";
    const auto* corner = shot.pixel(112, 42);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 30) << "the tile shows through the background";

    // The car it belongs to turns on its turntable: the part itself looks the same.
    for (int i = 1; i <= 3; ++i) {
        car->local_rotation = Quat::euler(0, 37.3f * static_cast<float>(i), 0);
        frame();
    }
    EXPECT_EQ(pictures.drawn(), 1) << "nothing changed, nothing drawn";
    green->color = Color::rgb(240, 200, 20);
    shot = frame();
    EXPECT_EQ(pictures.drawn(), 2);
    EXPECT_GT(count(shot, 240, 200, 20), 1000);

    // Its picture goes with it (and nothing of it is used after).
    t->destroy(tile);
    t.frames(1);
    shot = frame();
    EXPECT_EQ(count(shot, 240, 200, 20), 0);
}

}  // namespace
}  // namespace fl::render
