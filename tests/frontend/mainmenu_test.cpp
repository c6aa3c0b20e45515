/*
 * Checks the main menu from loading to the start of a level: stored progress and settings, panel
 * switching, timed loading screens and cash. Most tests write preferences first and then open the
 * scene, because the menu reads them as it loads. Presses go through the real buttons, so a test
 * has to walk the panels in order, and a car must be bought before it can be selected. Handlers
 * are called directly where no button can be pressed for the case.
 */
#include <gtest/gtest.h>

#include "engine/audio_source.hpp"
#include "engine/rect_transform.hpp"
#include "engine/text.hpp"
#include "frontend/menu_fixture.hpp"
#include "vehicle/driving_controls.hpp"

namespace fl::testing {
namespace {

class MainMenuTest : public MenuFixture {
  protected:
    float volume() { return menu().bgsound->get<AudioSource>()->volume; }
    // Where the ring that marks the scheme in use is, across the panel.
    float ring_x() { return object("ControlMarker")->get<RectTransform>()->anchored_position.x; }
    // Counts active level buttons without checking which they are; the tests look at the
    // individual ones.
    int open_levels() {
        int n = 0;
        for (auto* l : menu().levels) n += l->active_self();
        return n;
    }
};

TEST_F(MainMenuTest, FreshInstallShowsNoCashOneLevelMusicOnAndTheWheel) {
    DrivingControls::select(ControlSchemeKind::Tilt);  // left over from an earlier menu
    open("mainmenu");
    EXPECT_EQ(menu().coin_collect->text, "0");
    ASSERT_EQ(menu().levels.size(), 10u);
    // One lock fewer than levels, because level 1 is open from the start.
    ASSERT_EQ(menu().locks.size(), 9u);
    EXPECT_EQ(open_levels(), 1);
    EXPECT_TRUE(menu().levels[0]->active_self());
    for (auto* lock : menu().locks) EXPECT_TRUE(lock->active_self());
    // Entry 1 marks music on and entry 0 marks it off, the reverse of the stored "Sound" value,
    // where 0 is on and 1 is off.
    EXPECT_TRUE(menu().music[1]->active_self());
    EXPECT_FALSE(menu().music[0]->active_self());
    EXPECT_FLOAT_EQ(volume(), 1);
    EXPECT_EQ(DrivingControls::selected(), ControlSchemeKind::SteeringWheel);
    EXPECT_FLOAT_EQ(rt->time().time_scale, 1);
}

TEST_F(MainMenuTest, ReachedLevelsOpenOneBeyondTheLastFinished) {
    // The expected count is played + 1, held between 1 and 10: 3 opens 4, 10 and 25 open 10, and
    // -4 still opens level 1.
    const struct {
        int played;
        int open;
    } cases[] = {{0, 1}, {3, 4}, {9, 10}, {10, 10}, {25, 10}, {-4, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        prefs().set_int("LevelPlayed", c.played);
        open("mainmenu");
        EXPECT_EQ(open_levels(), c.open);
        for (int i = 0; i < 9; ++i) {
            // Lock i covers level i + 2, which is button i + 1.
            bool level_open = i + 2 <= c.open;
            // With 3 levels played 4 are open, so lock 2 over level 4 is off while lock 3 over
            // level 5 is on.
            EXPECT_EQ(menu().locks[i]->active_self(), !level_open) << "lock " << i;
            EXPECT_EQ(menu().levels[i + 1]->active_self(), level_open) << "level " << i + 2;
        }
    }
}

TEST_F(MainMenuTest, SettingsAreStoredAndReadBackAfterARestart) {
    open("mainmenu");
    press("settting");
    EXPECT_TRUE(press("musicoff"));
    EXPECT_EQ(pref("Sound"), 1);
    EXPECT_TRUE(menu().music[0]->active_self());
    EXPECT_FALSE(menu().music[1]->active_self());
    EXPECT_FLOAT_EQ(volume(), 0);

    // The control buttons: "Touch" is the tilt scheme, "leftright" the touch buttons.
    const struct {
        const char* handler;
        int stored;
        ControlSchemeKind kind;
        float ring;
    } controls[] = {{"Touch", 2, ControlSchemeKind::Tilt, 180},
                    {"leftright", 1, ControlSchemeKind::TouchButtons, 0},
                    {"Steering", 0, ControlSchemeKind::SteeringWheel, -180},
                    {"Touch", 2, ControlSchemeKind::Tilt, 180}};
    // "Touch" comes first and again last, so the walk ends with 2 stored, which is not the default
    // and can be recognised after the reload.
    for (const auto& c : controls) {
        EXPECT_TRUE(press(c.handler));
        EXPECT_EQ(pref("MyControl"), c.stored) << c.handler;
        EXPECT_EQ(DrivingControls::selected(), c.kind) << c.handler;
        EXPECT_FLOAT_EQ(ring_x(), c.ring) << c.handler;
    }

    // Changes the live scheme but not the preference, so Tilt after the reload can come only from
    // the stored 2.
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
    open("mainmenu");  // a new visit starts from the stored settings
    EXPECT_EQ(DrivingControls::selected(), ControlSchemeKind::Tilt);
    press("settting");
    EXPECT_FLOAT_EQ(ring_x(), 180) << "the ring starts over the stored scheme";
    press("settinback");
    EXPECT_TRUE(menu().music[0]->active_self());
    EXPECT_FALSE(menu().music[1]->active_self());
    EXPECT_FLOAT_EQ(volume(), 0);

    press("settting");
    EXPECT_TRUE(press("musicon"));
    EXPECT_EQ(pref("Sound"), 0);
    EXPECT_FALSE(menu().music[0]->active_self());
    EXPECT_TRUE(menu().music[1]->active_self());
    EXPECT_FLOAT_EQ(volume(), 1);
}

TEST_F(MainMenuTest, UnknownStoredSettingsChangeNothing) {
    prefs().set_int("Sound", 7);
    prefs().set_int("MyControl", 5);
    // Differs from the wheel a fresh install selects, so falling back to the default would show up
    // as a failure.
    DrivingControls::select(ControlSchemeKind::TouchButtons);
    open("mainmenu");
    EXPECT_EQ(DrivingControls::selected(), ControlSchemeKind::TouchButtons);
    // As the scene authors them: the "on" control shown, full volume.
    EXPECT_TRUE(menu().music[1]->active_self());
    EXPECT_FALSE(menu().music[0]->active_self());
    EXPECT_FLOAT_EQ(volume(), 1);
}

TEST_F(MainMenuTest, PanelButtonsSwitchTheirPanels) {
    open("mainmenu");
    // This reference is good only while the scene stays loaded; none of the steps below leaves it.
    mainmenu& m = menu();
    // The rows are one continuous walk, each starting from the panels the row before left open.
    // "selectCar", for example, works only because "purchaseCar" has just brought up its button.
    // City mode leaves its panel open, so it has nothing to hide.
    const struct {
        const char* handler;
        std::vector<GameObject*> shown, hidden;
    } steps[] = {
        {"settting", {m.settingPanel}, {m.mainpanel}},
        {"settinback", {m.mainpanel}, {m.settingPanel}},
        {"exit", {m.exittPanel}, {m.mainpanel, m.scorbar}},
        {"no", {m.mainpanel, m.scorbar}, {m.exittPanel}},
        {"garage", {m.garagepanel}, {m.mainpanel}},
        {"garageback", {m.mainpanel}, {m.garagepanel}},
        {"play", {m.garagepanel}, {m.mainpanel}},
        {"purchaseCar", {m.selectBtn}, {m.purchaseBtn}},
        {"selectCar", {m.modepanel}, {m.garagepanel}},
        {"MODEBACK", {m.garagepanel}, {m.modepanel}},
        {"selectCar", {m.modepanel}, {m.garagepanel}},
        {"citymode", {m.modepanel}, {}},
        {"back", {m.mainpanel}, {m.modepanel}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.handler);
        ASSERT_TRUE(press(s.handler));
        for (auto* o : s.shown) EXPECT_TRUE(o->active_self()) << o->name;
        for (auto* o : s.hidden) EXPECT_FALSE(o->active_self()) << o->name;
    }
    // The walk has already opened the exit panel and answered "no", which must not quit.
    EXPECT_FALSE(rt->quitting());
    press("exit");
    press("yes");
    // The request to quit is checked after the frame that follows it.
    frames(1);
    EXPECT_TRUE(rt->quitting());
}

TEST_F(MainMenuTest, ModeStartHoldsTheLoadingPanelFiveRealSeconds) {
    open("mainmenu");
    press("play");
    press("purchaseCar");
    press("selectCar");
    ASSERT_TRUE(press("MODESTART"));
    rt->set_time_scale(0);  // paused: the wait is in real time
    // The two waits bracket the five seconds: 294 frames at 1/60 make 4.9 s, and 12 more make 5.1
    // s. The frames advance real time even with the time scale at 0.
    seconds(4.9);
    EXPECT_TRUE(menu().loadingpanel->active_self());
    EXPECT_FALSE(menu().levelPanel->active_self());
    seconds(0.2);
    EXPECT_FALSE(menu().loadingpanel->active_self());
    EXPECT_TRUE(menu().levelPanel->active_self());
    EXPECT_TRUE(press("levelback"));
    EXPECT_TRUE(menu().modepanel->active_self());
}

TEST_F(MainMenuTest, ALevelIsStoredAtOnceAndPlayedAfterTwoAndAHalfSeconds) {
    // Four finished levels open level 5, so its button can be pressed.
    prefs().set_int("LevelPlayed", 4);
    open("mainmenu");
    press("play");
    press("purchaseCar");
    press("selectCar");
    press("MODESTART");
    // Outlasts the five-second loading panel that comes before the level panel.
    seconds(5.1);
    ASSERT_TRUE(press("selectLevel(5)"));
    EXPECT_EQ(pref("levelNumber"), 5);
    EXPECT_TRUE(menu().loadingpanel->active_self());
    EXPECT_FALSE(menu().levelPanel->active_self());
    EXPECT_FALSE(menu().scorbar->active_self());
    // The waits bracket the delay of 2.5 s: still in the menu at 2.4, in the level by 2.7.
    seconds(2.4);
    EXPECT_EQ(rt->scenes().active_name(), "mainmenu");
    seconds(0.3);
    EXPECT_EQ(rt->scenes().active_name(), "Gameplay");
}

TEST_F(MainMenuTest, LevelNumbersOutsideTheStoryAreNotStored) {
    open("mainmenu");
    menu().levelPanel->set_active(true);
    // A valid value stored beforehand, so a rejected number that was written anyway, even 0, would
    // be noticed.
    prefs().set_int("levelNumber", 2);
    for (int n : {0, 11, -1}) {
        menu().selectLevel(n);
        EXPECT_EQ(pref("levelNumber"), 2) << n;
    }
    EXPECT_TRUE(menu().levelPanel->active_self());
    EXPECT_FALSE(menu().loadingpanel->active_self());
    // Longer than the delay before a level starts, so a load that had been scheduled by mistake
    // would have happened by now.
    seconds(3);
    EXPECT_EQ(rt->scenes().active_name(), "mainmenu");
}

TEST_F(MainMenuTest, RewardedVideoCashIsAddedAndShown) {
    prefs().set_int("TotalCash", 250);
    open("mainmenu");
    menu().watchvidoadd();
    // The reward is 1000, so 250 becomes 1250.
    EXPECT_EQ(pref("TotalCash"), 1250);
    EXPECT_EQ(menu().coin_collect->text, "1250");
    // A balance at the top of the range stays there instead of wrapping negative.
    prefs().set_int("TotalCash", 2147483000);
    menu().watchvidoadd();
    // Adding 1000 to 2147483000 would pass the largest 32-bit int, so the balance stops at that
    // limit.
    EXPECT_EQ(pref("TotalCash"), 2147483647);
}

TEST_F(MainMenuTest, AMissingReferenceEndsOnlyThatHandler) {
    open("mainmenu");
    menu().garagepanel = nullptr;
    EXPECT_TRUE(press("play"));  // hides the main panel, then finds no garage panel
    EXPECT_FALSE(menu().mainpanel->active_self());
    // Called directly because the settings panel, where its button sits, is not open.
    menu().settinback();  // the menu goes on working
    EXPECT_TRUE(menu().mainpanel->active_self());
}

TEST_F(MainMenuTest, InstanceFollowsTheLiveMenu) {
    open("mainmenu");
    EXPECT_NE(mainmenu::Instance, nullptr);
    open("Gameplay");
    // Leaving the menu clears the pointer, so menu(), which dereferences it, must not be used from
    // here on.
    EXPECT_EQ(mainmenu::Instance, nullptr);
}

}  // namespace
}  // namespace fl::testing
