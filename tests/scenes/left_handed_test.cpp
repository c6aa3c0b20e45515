// The left-handed layout as a player switches it: from the menu's settings before a level,
// and from the level's settings while paused.
#include <gtest/gtest.h>

#include <string>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/ui_event_system.hpp"
#include "frontend/mainmenu.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/handed_setting.hpp"
#include "scenes/ui_builder.hpp"
#include "support/test_runtime.hpp"
#include "vehicle/driving_controls.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {
namespace {

// Runs the real menu and gameplay scenes on a 1280 by 720 screen. Its helpers return horizontal
// centres, so a test can tell which half of the screen an element is on by comparing with 640.
struct LeftHanded : ::testing::Test {
    test::TestRuntime t;
    LeftHanded() {
        register_game_scenes(t->scenes());
        t->app().set_screen_size(1280, 720);
    }
    // The handedness flag is static and would carry over into later tests, so it is reset even
    // when a test fails.
    ~LeftHanded() override { DrivingControls::set_left_handed(false); }

    void load(const char* scene) {
        t->scenes().load(scene);
        t.frames(3);
    }
    // Found by its handler, because the caption changes with each press. False means the button is
    // missing or did not take the click.
    bool press(GameObject* root) {
        Button* b = ui::find_button(root, HandedSetting::kHandler);
        return b && b->click();
    }
    float centre_x(const std::string& name) {
        for (const UiElement& e : t->ui().draw_order())
            if (e.object->name == name) return e.screen.center().x;
        // The returned 0 would satisfy a check for the left half, so the recorded failure is what
        // makes a missing element count.
        ADD_FAILURE() << name << " not on screen";
        return 0;
    }
    float wheel_x() {
        // Reads the vehicle's control layout, not the drawn interface, so a scheme without a wheel
        // ends in a failure.
        for (const ControlWidget& w :
             LevelManager::instance->player->get<VehicleController>()->controls().layout())
            if (w.name == "wheel") return w.rect.center().x;
        ADD_FAILURE() << "no wheel";
        return 0;
    }
    std::string label(GameObject* root) {
        return ui::find_button(root, HandedSetting::kHandler)
            ->object()
            .find_child("Text")
            ->get<Text>()
            ->text;
    }
};

TEST_F(LeftHanded, TheMenuSettingIsStoredApartFromTheSchemeAndLaysOutTheNextLevel) {
    t->prefs().set_int("MyControl", 1);
    load("mainmenu");
    mainmenu& m = *mainmenu::Instance;
    m.settting();
    t.frames(1);
    EXPECT_EQ(label(m.settingPanel), "HAND: RIGHT");
    ASSERT_TRUE(press(m.settingPanel));
    EXPECT_EQ(t->prefs().get_int("LeftHanded"), 1);
    EXPECT_EQ(t->prefs().get_int("MyControl"), 1) << "the scheme is not ours to write";
    EXPECT_EQ(DrivingControls::selected(), ControlSchemeKind::TouchButtons);
    EXPECT_EQ(label(m.settingPanel), "HAND: LEFT");

    // A run that starts later reads it back before the level's first frame is over.
    DrivingControls::set_left_handed(false);
    t->prefs().set_int("levelNumber", 2);
    load("Gameplay");
    // The stored scheme 1 gives touch buttons, which have no wheel to measure.
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
    EXPECT_TRUE(DrivingControls::left_handed());
    EXPECT_GT(wheel_x(), 640);
    EXPECT_LT(centre_x("PauseButton"), 640);
    EXPECT_GT(centre_x("LevelBadge"), 640);
}

TEST_F(LeftHanded, SwitchedWhilePausedItTakesEffectAtOnceAndBackAgain) {
    t->prefs().set_int("levelNumber", 2);
    load("Gameplay");
    GameManager& gm = *GameManager::instance;
    EXPECT_LT(wheel_x(), 640);
    gm.pause();
    gm.settting();
    t.frames(1);
    ASSERT_TRUE(press(gm.settingpanel));
    // The controls' layout follows before any read of them (none happens while paused).
    EXPECT_GT(wheel_x(), 640);
    // The canvas elements need a frame to move, unlike the control layout read just above.
    t.frames(1);
    EXPECT_GT(centre_x("CashBadge"), 640);
    EXPECT_EQ(t->prefs().get_int("LeftHanded"), 1);
    // Switching hands must not create the scheme's key where there was none.
    EXPECT_FALSE(t->prefs().has_key("MyControl"));
    ASSERT_TRUE(press(gm.settingpanel));
    t.frames(1);
    EXPECT_LT(wheel_x(), 640);
    EXPECT_LT(centre_x("CashBadge"), 640);
    // Switching back stores 0.
    EXPECT_EQ(t->prefs().get_int("LeftHanded"), 0);
    EXPECT_EQ(label(gm.settingpanel), "HAND: RIGHT");
}

}  // namespace
}  // namespace fl
