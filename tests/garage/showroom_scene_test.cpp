// The showroom scene as a player meets it: the camera turns under a drag anywhere off the
// controls, a tap on the taxi brings the camera onto it, and a column can fade.
#include <gtest/gtest.h>

#include "camera/my_camera.hpp"
#include "engine/image.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/ui_event_system.hpp"
#include "garage/showroom_fixture.hpp"
#include "scenes/handling_bars.hpp"

namespace fl::test {
namespace {

class ShowroomScene : public ShowroomFixture {
  protected:
    MyCamera& cam() { return *t->find_component<MyCamera>(); }
    void pointer(Vec2 p, bool down) {
        t->input().set_pointer(p);
        t->input().set_mouse_button(0, down);
        t.frames(2);
    }
};

TEST_F(ShowroomScene, TheTaxisShareOnePivotOnTheTaxiLayerWithAColumnToFade) {
    open();
    const Vec3 at = vs().vehicles[0]->position();
    for (GameObject* v : vs().vehicles) {
        EXPECT_EQ(v->tag, "Player");
        EXPECT_EQ(v->layer, 8);
        EXPECT_NEAR(distance(v->position(), at), 0, 1e-4);
    }
    EXPECT_EQ(cam().Rotation.targetObject->position(), at);
    bool fadeable = false;
    for (const auto& o : t->objects())
        if (o->tag == MyCamera::kObstacleTag && o->get<MeshRenderer>() &&
            o->get<MeshRenderer>()->shared_material()->has_float(MyCamera::kFadeProperty))
            fadeable = true;
    EXPECT_TRUE(fadeable);
}

TEST_F(ShowroomScene, ADragOffTheControlsTurnsTheCameraAndATapOnTheTaxiGlidesOntoIt) {
    open(3);
    // The middle of the screen shows the taxi: a tap there makes it the target (it stands on
    // the pivot, so the glide onto it is short).
    t->input().set_pointer({640, 300});
    t->input().set_mouse_button(0, true);
    t.frames(1);
    EXPECT_EQ(cam().Rotation.targetObject, vs().vehicles[0])
        << (cam().RaysCaster.hitted ? cam().RaysCaster.hitted->name : "nothing hit");
    EXPECT_TRUE(cam().Rotation.Arrange);
    pointer({640, 300}, false);
    t.seconds(2);
    ASSERT_FALSE(cam().Rotation.Arrange);
    const float yaw = cam().Rotation.RoationMinMax.x;
    const Vec2 free_spot{640, 470};
    ASSERT_EQ(t->ui().hit(free_spot)->name, "DragArea");
    pointer(free_spot, true);
    EXPECT_TRUE(cam().Rotation.drag);
    for (float x = 680; x <= 760; x += 40) pointer({x, 470}, true);
    pointer({760, 470}, false);
    EXPECT_FALSE(cam().Rotation.drag);
    EXPECT_GT(cam().Rotation.RoationMinMax.x, yaw + 20);
    // A press on a control is no drag.
    const Vec2 next = vs().nextButton->object().get<RectTransform>()->screen_rect().center();
    pointer(next, true);
    EXPECT_FALSE(cam().Rotation.drag);
    pointer(next, false);
}

TEST_F(ShowroomScene, TheHandlingCardShowsTheTaxiOnShow) {
    open();
    auto* bars = t->find_component<HandlingBars>();
    ASSERT_NE(bars, nullptr);
    const auto matches = [&](std::size_t taxi) {
        for (std::size_t b = 0; b < HandlingBars::kBars; ++b)
            if (bars->fills[b]->fill_amount != HandlingBars::level(taxi, b)) return false;
        return true;
    };
    EXPECT_TRUE(matches(0));
    ASSERT_TRUE(press("NextVehicle"));
    EXPECT_TRUE(matches(1));
    EXPECT_FALSE(matches(0));
}

}  // namespace
}  // namespace fl::test
