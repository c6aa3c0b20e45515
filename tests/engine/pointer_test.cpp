/*
 * Drives the UI event system and collider mouse events with scripted pointer input and counts what
 * the controls hear. A step sets the pointer position and the state of mouse button 0, then runs
 * one frame, so the engine sees one change at a time. The first two tests share a fixture and
 * cover clicks, a blocking overlay and collider drags. The last one destroys a control while it is
 * held, builds its twin in the same place, and checks that the old press carries over to neither
 * of them.
 */
#include <gtest/gtest.h>

#include "engine/box_collider.hpp"
#include "engine/button.hpp"
#include "engine/camera.hpp"
#include "engine/image.hpp"
#include "engine/ui_event_system.hpp"
#include "scenes/ui_builder.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

// Counts the mouse callbacks that reach a collider's object, so a test can tell a missing drag
// step or release from a repeated one.
struct Grab : Behaviour {
    int drags = 0, ups = 0;
    void on_mouse_drag() override { ++drags; }
    void on_mouse_up() override { ++ups; }
};

struct PointerTest : ::testing::Test {
    test::TestRuntime t;
    // The input goes in before the frame that turns it into events. Each call runs its own frame,
    // so a press and the release after it are not merged into one step.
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
    // With the overlay inactive the same two steps reach the button again, taking clicks from 1 to
    // 2.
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
    // The press frame counts no drag. Holding at 650 and then at 660 gives one each, and the
    // release frame adds an up but no further drag, hence 2 and 1.
    EXPECT_EQ(g->drags, 2);
    EXPECT_EQ(g->ups, 1);
    press({5, 5}, true);  // off to the side: nothing there
    press({5, 5}, false);
    EXPECT_EQ(g->ups, 1);
}

// What the pointer holds is destroyed before the release, and the same thing is built again
// where it was (it may well take the old one's memory): neither the old nor the new one may
// hear of the release or of the drag.
TEST(PointerHeld, ControlDestroyedWhileHeldIsLetGo) {
    enum class Kind { Button, ButtonUnderPanel, Slider, Collider };
    // Fields that do not apply to a case stay null, and the checks below look at slider and grab
    // to learn which kind was built.
    struct Built {
        GameObject* root = nullptr;
        int* clicks = nullptr;
        Slider* slider = nullptr;
        Grab* grab = nullptr;
    };
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {{"button", Kind::Button},
                          {"button whose panel goes", Kind::ButtonUnderPanel},
                          {"slider", Kind::Slider},
                          {"collider", Kind::Collider}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TestRuntime t;
        GameObject* canvas = ui::canvas(*t, "Canvas");
        GameObject* cam = t->create("cam");
        cam->add<Camera>();
        cam->local_position = {0, 0, -10};
        // Sized up front and not resized, because the click lambdas keep pointers into it. Slot 0
        // counts for the first control and slot 1 for its replacement.
        std::vector<int> clicks(2, 0);
        int built_count = 0;
        auto build = [&]() -> Built {
            Built b;
            int* counter = &clicks[std::size_t(built_count++)];
            const Place place = Place::at(640, 360, 300, 80);
            switch (c.kind) {
                case Kind::Button:
                    b.root = ui::button(*t, canvas, "Play", place, "Play", "play", [counter] {
                                 ++*counter;
                             })->game_object();
                    break;
                case Kind::ButtonUnderPanel:
                    // The destroyed root is the button's parent here, so the held control goes
                    // away without being named in the destroy call.
                    b.root = ui::group(*t, canvas, "Panel");
                    ui::button(*t, b.root, "Play", place, "Play", "play",
                               [counter] { ++*counter; });
                    break;
                case Kind::Slider:
                    b.slider = ui::slider(*t, canvas, "Volume", place);
                    b.root = b.slider->game_object();
                    break;
                case Kind::Collider:
                    b.root = t->create("box");
                    b.root->add<BoxCollider>()->size = {2, 2, 2};
                    b.grab = b.root->add<Grab>();
                    break;
            }
            b.clicks = counter;
            return b;
        };
        auto pointer = [&](Vec2 p, bool down) {
            t->input().set_pointer(p);
            t->input().set_mouse_button(0, down);
            t.frames(1);
        };
        Built first = build();
        t.frames(1);
        pointer({640, 360}, true);
        // The mouse button stays down across the destroy, the frame after it and the rebuild; no
        // release has been sent yet.
        t->destroy(first.root);
        t.frames(1);
        Built second = build();
        t.frames(1);
        pointer({760, 360}, true);  // drags along the slider
        pointer({640, 360}, false);
        EXPECT_EQ(clicks[0], 0);
        EXPECT_EQ(*second.clicks, 0);
        if (second.slider) {
            // Had the new slider inherited the hold, the move to 760 would have pulled its value
            // off 0.
            EXPECT_EQ(second.slider->value(), 0.0f);
        }
        if (second.grab) {
            EXPECT_EQ(second.grab->drags, 0);
            EXPECT_EQ(second.grab->ups, 0);
        }
        EXPECT_EQ(t->ui().dragged_object(), nullptr);
        // The replacement itself works as a fresh control.
        pointer({640, 360}, true);
        pointer({700, 360}, true);
        pointer({700, 360}, false);
        const bool button = c.kind == Kind::Button || c.kind == Kind::ButtonUnderPanel;
        EXPECT_EQ(*second.clicks, button ? 1 : 0);
        if (second.slider) {
            // The slider was placed at 640, so letting go at 700 leaves its value past the middle.
            EXPECT_GT(second.slider->value(), 0.5f);
        }
        if (second.grab) {
            EXPECT_EQ(second.grab->ups, 1);
        }
    }
}

}  // namespace
}  // namespace fl
