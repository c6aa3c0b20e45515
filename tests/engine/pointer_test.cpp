#include <gtest/gtest.h>

#include "engine/box_collider.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/image.hpp"
#include "scenes/ui_builder.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct Grab : Behaviour {
    int drags = 0, ups = 0;
    void on_mouse_drag() override { ++drags; }
    void on_mouse_up() override { ++ups; }
};

struct PointerTest : ::testing::Test {
    test::TestRuntime t;
    void press(Vec2 p, bool down) {
        t->input().set_pointer(p);
        t->input().set_mouse_button(0, down);
        t.frames(1);
    }
};

TEST_F(PointerTest, ClickNeedsPressAndReleaseOverTheSameEnabledButton) {
    GameObject* c = ui::canvas(*t, "Canvas");
    int clicks = 0;
    Button* b =
        ui::button(*t, c, "Play", Place::at(640, 360, 200, 80), "Play", "play", [&] { ++clicks; });
    t.frames(1);
    press({640, 360}, true);
    press({640, 360}, false);
    EXPECT_EQ(clicks, 1);
    press({640, 360}, true);
    press({100, 100}, false);  // dragged off before release
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    press({640, 360}, true);
    press({640, 360}, false);
    EXPECT_EQ(clicks, 1);
    b->interactable = true;
    // A full-screen overlay on a higher canvas swallows the press.
    GameObject* top = ui::canvas(*t, "Overlay", 10);
    ui::panel(*t, top, "Blocker", Place::fill(), Color::rgb(0, 0, 0, 128));
    t.frames(1);
    press({640, 360}, true);
    press({640, 360}, false);
    EXPECT_EQ(clicks, 1);
    top->set_active(false);
    press({640, 360}, true);
    press({640, 360}, false);
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, DragStepsGoToThePressedCollidersObjectUntilRelease) {
    GameObject* cam = t->create("cam");
    cam->add<Camera>();
    cam->local_position = {0, 0, -10};
    GameObject* box = t->create("box");
    box->add<BoxCollider>()->size = {2, 2, 2};
    auto* g = box->add<Grab>();
    t.frames(2);
    press({640, 360}, true);  // the centre of the screen looks at the box
    press({650, 360}, true);
    press({660, 360}, true);
    press({660, 360}, false);
    EXPECT_EQ(g->drags, 2);
    EXPECT_EQ(g->ups, 1);
    press({5, 5}, true);  // off to the side: nothing there
    press({5, 5}, false);
    EXPECT_EQ(g->ups, 1);
}

}  // namespace
}  // namespace fl
