// The camera on its object, through the runtime: taps, the obstacle check and its fade, and
// the UI drag area bound to its drag.
#include <gtest/gtest.h>

#include "camera/my_camera.hpp"
#include "engine/box_collider.hpp"
#include "engine/camera.hpp"
#include "engine/drag_area.hpp"
#include "engine/mesh_renderer.hpp"
#include "scenes/ui_builder.hpp"
#include "support/test_runtime.hpp"

namespace fl::test {
namespace {

// Builds a camera with MyCamera and a pivot as its target. The orbit is off by default, and tests
// that need it switch it on.
class CameraScene : public ::testing::Test {
  protected:
    CameraScene() {
        cam_obj = t->create("Main Camera");
        cam_obj->add<Camera>();
        cam = cam_obj->add<MyCamera>();
        cam->Rotation.Enable = false;  // hold still: these tests aim the camera themselves
        pivot = t->create("Pivot");
        cam->Rotation.targetObject = pivot;
        t.frames(1);
    }
    // Makes a box that rays can hit and that can be seen. Leaving out the fade property gives an
    // obstacle that cannot be faded.
    GameObject* box(const std::string& name, Vec3 at, const std::string& tag, int layer,
                    bool fade_property = true) {
        GameObject* o = t->create(name);
        o->set_position(at);
        o->tag = tag;
        o->layer = layer;
        o->add<BoxCollider>();
        // Each box has a material of its own, so fading one leaves the others as they are.
        auto m = make_material(name);
        if (fade_property) m->set_float(MyCamera::kFadeProperty, 1);
        o->add<MeshRenderer>(make_shape(MeshShape::Box), m);
        return o;
    }
    float transparency(GameObject* o) {
        return o->get<MeshRenderer>()->shared_material()->get_float(MyCamera::kFadeProperty);
    }
    // Presses and releases the left button at one fixed point. With `press` false the camera never
    // sees the moment of pressing, only a button that is already down.
    void tap(bool press) {
        t->input().set_pointer({640, 360});
        t->input().set_mouse_button(0, true);
        if (!press) t->input().end_frame();  // held since an earlier frame
        t.frames(1);
        t->input().set_mouse_button(0, false);
        // The frame after the release lets the next tap count as a new press.
        t.frames(1);
    }
    TestRuntime t;
    GameObject* cam_obj = nullptr;
    MyCamera* cam = nullptr;
    GameObject* pivot = nullptr;
};

TEST(RaysRule, TagAndLayerDecideWhatATapSelects) {
    // A tag and a layer in the rule must both match. An empty tag leaves the layer to decide,
    // layer 0 leaves the tag to decide, and with neither set nothing qualifies.
    const struct {
        const char* rule_tag;
        int rule_layer;
        const char* tag;
        int layer;
        bool ok;
    } cases[] = {{"Player", 8, "Player", 8, true},    {"Player", 8, "Player", 0, false},
                 {"Player", 8, "Untagged", 8, false}, {"Player", 0, "Player", 3, true},
                 {"", 8, "Whatever", 8, true},        {"", 8, "Whatever", 7, false},
                 {"", 0, "Untagged", 0, false}};
    TestRuntime t;
    for (const auto& c : cases) {
        Rays r;
        r.Tag = c.rule_tag;
        r.layer = c.rule_layer;
        GameObject* o = t->create("o");
        o->tag = c.tag;
        o->layer = c.layer;
        EXPECT_EQ(r.qualifies(*o), c.ok)
            << c.rule_tag << "/" << c.rule_layer << " vs " << c.tag << "/" << c.layer;
    }
}

TEST_F(CameraScene, TheOrbitRunsInTheEngineStepItsSettingNames) {
    // Paused, frames still run their updates but no physics step.
    t->set_time_scale(0);
    cam->Rotation.Enable = true;
    const struct {
        everyFrameOptions frame;
        bool moves;
    } cases[] = {{everyFrameOptions::EveryFrame, true},
                 {everyFrameOptions::AfterFrame, true},
                 {everyFrameOptions::PhysicsStep, false}};
    for (const auto& c : cases) {
        cam->Rotation.Frame = c.frame;
        // Back to 0 for each case, so a distance above 0 can only come from the three frames that
        // follow.
        cam->Rotation.currentDistance = 0;
        t.frames(3);
        EXPECT_EQ(cam->Rotation.currentDistance > 0, c.moves) << static_cast<int>(c.frame);
    }
    // The last case left the physics setting in place; now that time runs again, the orbit moves.
    t->set_time_scale(1);
    t.frames(3);
    EXPECT_GT(cam->Rotation.currentDistance, 0);
}

TEST_F(CameraScene, APressOnAnotherTaxiRetargetsAndGlidesAHeldButtonDoesNot) {
    // A taxi beside the pivot the camera orbits, in the middle of its view.
    GameObject* taxi = box("Taxi", pivot->position() + Vec3{0, 0, 2}, "Player", 8);
    // Three times the size makes the box easy to hit from the orbit.
    taxi->local_scale = {3, 3, 3};
    cam->Rotation.Enable = true;
    // Enough time for the first glide to end; otherwise Arrange would already be set and would
    // prove nothing about the tap.
    t.seconds(3);
    ASSERT_FALSE(cam->Rotation.Arrange);
    tap(false);
    EXPECT_EQ(cam->Rotation.targetObject, pivot);
    tap(true);
    EXPECT_EQ(cam->Rotation.targetObject, taxi);
    EXPECT_TRUE(cam->Rotation.Arrange);
    EXPECT_EQ(cam->RaysCaster.hitted, taxi);
    // The current target again: nothing changes.
    t.seconds(3);
    ASSERT_FALSE(cam->Rotation.Arrange);
    // Arrange stays off, so tapping the current target does not start another glide.
    tap(true);
    EXPECT_FALSE(cam->Rotation.Arrange);
    EXPECT_EQ(cam->Rotation.targetObject, taxi);
    // A miss clears what was hit; a destroyed target is let go.
    taxi->set_active(false);
    tap(true);
    EXPECT_EQ(cam->RaysCaster.hitted, nullptr);
    t->destroy(taxi);
    t.frames(2);
    // The camera keeps no link to the destroyed taxi; the target reads as null a few frames later.
    EXPECT_EQ(cam->Rotation.targetObject, nullptr);
}

TEST_F(CameraScene, AnObstacleInTheWayFadesFromTheFirstCheckAndComesBackWhenClear) {
    GameObject* column = box("Column", {0, 0, 5}, "obstacle", 0);
    // Nothing at 0.9 seconds and a hit by 1.1: the first check comes after about one second.
    t.seconds(0.9);
    EXPECT_EQ(cam->faded_obstacle(), nullptr);
    t.seconds(0.2);
    ASSERT_EQ(cam->faded_obstacle(), column);
    t.seconds(1);
    // The fade is gradual, so it gets another second before the value is read.
    EXPECT_LT(transparency(column), 0.25f);
    column->set_position({20, 0, 5});  // out of the way: the next check misses
    // Long enough for the next check to miss and for the fade to run back.
    t.seconds(2.5);
    EXPECT_GT(transparency(column), 0.9f);
}

TEST_F(CameraScene, ObstaclesTheFadeCannotUseAreSkippedDestroyedOnesLetGoReplacedOnesRestored) {
    GameObject* bare = box("Bare", {0, 0, 5}, "obstacle", 0, false);
    t.seconds(1.1);
    EXPECT_EQ(cam->faded_obstacle(), nullptr);
    // An obstacle without the fade property is named in the log and not taken up.
    EXPECT_TRUE(t.logged("obstacle 'Bare'"));
    t->destroy(bare);
    t.frames(1);

    GameObject* first = box("First", {0, 0, 5}, "obstacle", 0);
    t.seconds(1.5);
    ASSERT_EQ(cam->faded_obstacle(), first);
    // Without a visible fade at this point, the value of 1 expected later would prove nothing.
    ASSERT_LT(transparency(first), 0.9f);
    first->set_position({20, 0, 5});
    GameObject* second = box("Second", {0, 0, 6}, "obstacle", 0);
    t.seconds(1.0);
    ASSERT_EQ(cam->faded_obstacle(), second);
    // Exactly 1 as soon as the second box takes over: the first is restored in full at the change,
    // since only one obstacle is tracked at a time.
    EXPECT_FLOAT_EQ(transparency(first), 1);

    t->destroy(second);
    t.seconds(1.5);
    EXPECT_EQ(cam->faded_obstacle(), nullptr);
}

TEST_F(CameraScene, TheDragAreaDragsFromItsOwnPressOnlyAndEndsAtTheRelease) {
    GameObject* canvas = ui::canvas(*t, "Canvas");
    // The colour is fully transparent, yet the area still takes presses.
    GameObject* area = ui::image(*t, canvas, "DragArea", Place::fill(), Color::rgb(0, 0, 0, 0));
    // A handle is captured in place of a plain pointer, so the callback does nothing once the
    // camera is gone.
    area->add<DragArea>()->on_drag = [c = Handle<MyCamera>(cam)](bool on) {
        if (MyCamera* m = c.get()) m->SetCanDrag(on);
    };
    ui::button(*t, canvas, "Button", Place::at(100, 100, 100, 100), "B", "b", [] {});
    t.frames(1);
    Input& in = t->input();
    in.set_pointer({640, 360});
    in.set_mouse_button(0, true);
    t.frames(1);
    EXPECT_TRUE(cam->Rotation.drag);
    // Moving the pointer with the button held keeps the drag going.
    in.set_pointer({700, 300});
    t.frames(1);
    EXPECT_TRUE(cam->Rotation.drag);
    in.set_mouse_button(0, false);
    t.frames(1);
    EXPECT_FALSE(cam->Rotation.drag);
    // The area fills the canvas, but the button lies on top of it here and takes the press, so no
    // drag starts.
    in.set_pointer({100, 100});
    in.set_mouse_button(0, true);
    t.frames(1);
    EXPECT_FALSE(cam->Rotation.drag);
    in.set_mouse_button(0, false);
    t.frames(1);
    // A finger drags the same way, and its movement is what "Mouse X" reads.
    in.set_touches({Touch{1, {640, 360}, {}, TouchPhase::Began}});
    t.frames(1);
    EXPECT_TRUE(cam->Rotation.drag);
    // The same finger moves 10 pixels to the right and "Mouse X" reads 1, a tenth of the distance.
    in.set_touches({Touch{1, {650, 360}, {10, 0}, TouchPhase::Moved}});
    EXPECT_FLOAT_EQ(in.axis("Mouse X"), 1);
    t.frames(1);
    in.set_touches({Touch{1, {650, 360}, {}, TouchPhase::Ended}});
    t.frames(1);
    EXPECT_FALSE(cam->Rotation.drag);
}

}  // namespace
}  // namespace fl::test
