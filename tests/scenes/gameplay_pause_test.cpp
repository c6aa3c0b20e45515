// The pause panel as a player meets it: the P key, restart, settings on top, cash at the edge.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/box_collider.hpp"
#include "engine/input.hpp"
#include "engine/preference_store.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/ui_event_system.hpp"
#include "level/player.hpp"
#include "level/taxi_coin.hpp"
#include "scenes/gameplay_fixture.hpp"
#include "state/stored_sum.hpp"

namespace fl {
namespace {

using test::GameplayScene;

// The ends of the 32-bit range in which cash and score are stored; the top is 2147483647.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Adds raw input to the fixture: keys and pointer presses go through the same frames as a
// player's, so what covers a button matters, unlike press(), which clicks the button found by its
// handler.
struct PausePanel : GameplayScene {
    // Down and up take a frame each, so two taps in a row are two separate presses. Frames run
    // even while game time is stopped, which lets a tap end the pause.
    void tap_key(Key k) {
        t->input().set_key(k, true);
        t->frame(kStep);
        t->input().set_key(k, false);
        t->frame(kStep);
    }
    // A press and release at a screen point, a frame each.
    void click(Vec2 p) {
        t->input().set_pointer(p);
        t->input().set_mouse_button(0, true);
        t->frame(kStep);
        t->input().set_mouse_button(0, false);
        t->frame(kStep);
    }
    // Enters the zone by calling the player's trigger handler. The ASSERT leaves only this helper,
    // not the test.
    void reach_drop_zone() {
        GameObject* zone = t->find_with_tag("DROP");
        ASSERT_NE(zone, nullptr);
        lm().player->get<Player>()->on_trigger_enter(*zone->get<BoxCollider>());
    }
    // A sorted copy, so two snapshots can be compared with == whatever order the store lists its
    // entries in.
    std::vector<std::pair<std::string, PreferenceStore::Value>> stored() {
        auto e = t->prefs().entries();
        std::sort(e.begin(), e.end());
        return e;
    }
};

TEST_F(PausePanel, PKeyPausesAndResumesOnlyWhenThePanelsButtonIsOnTop) {
    start(4);
    t.seconds(3);
    tap_key(Key::P);
    EXPECT_TRUE(shown(gm().pauseMenu));
    EXPECT_EQ(t->time().time_scale, 0.0f);
    tap_key(Key::P);
    EXPECT_FALSE(shown(gm().pauseMenu)) << "P on the pause panel resumes";
    EXPECT_EQ(t->time().time_scale, 1.0f);

    // Settings cover the resume button: P leaves both panels as they are.
    tap_key(Key::P);
    // Opens settings above the pause panel while time is stopped; the handler name is spelt with
    // three t's, and the lookup needs it exactly so.
    ASSERT_TRUE(press(gm().pauseMenu, "settting"));
    tap_key(Key::P);
    EXPECT_TRUE(shown(gm().settingpanel));
    EXPECT_TRUE(shown(gm().pauseMenu));
    EXPECT_EQ(t->time().time_scale, 0.0f);
    ASSERT_TRUE(press(gm().settingpanel, "settingback"));
    tap_key(Key::P);
    EXPECT_FALSE(shown(gm().pauseMenu));

    // The loading panel covers the pause button.
    gm().next();
    // With the loading panel up, P must not open the pause menu or touch the time scale.
    tap_key(Key::P);
    EXPECT_FALSE(shown(gm().pauseMenu));
    EXPECT_EQ(t->time().time_scale, 1.0f);
}

TEST_F(PausePanel, RestartKeepsTheLevelFrozenUntilTheReloadStartsItAgain) {
    t->prefs().set_int("TotalCash", 1200);
    t->prefs().set_int("LevelPlayed", 2);
    start(3);
    take_the_fare();
    // The drop-off tableau is under way when the player pauses and restarts.
    reach_drop_zone();
    // Long enough for the drop-off sequence to be running, so there is pending work that could
    // wrongly finish during the restart.
    t.seconds(4);
    ASSERT_TRUE(press(gm().drvcanvas1, "pause"));
    // Taken after the pause, so that only changes made during the restart's wait can show up as a
    // difference.
    const auto before = stored();
    const double frozen_at = t->time().time;
    const Vec3 taxi_at = lm().player->position();
    const int loads = gameplay_loads;
    ASSERT_TRUE(press(gm().pauseMenu, "restart"));
    t->input().set_key(Key::Up, true);  // the player keeps the throttle down
    // Stops just short of the reload. The delay passes although game time is frozen, and the check
    // further down wants the reload within one more second.
    t.seconds(4.9);
    t->input().set_key(Key::Up, false);
    EXPECT_EQ(gameplay_loads, loads) << "the loading delay is still running";
    EXPECT_TRUE(shown(gm().loadingPanel));
    EXPECT_EQ(t->time().time, frozen_at) << "game time stands still under the loading panel";
    EXPECT_EQ(lm().player->position(), taxi_at);
    EXPECT_FALSE(shown(gm().completepanel));
    ASSERT_TRUE(until([&] { return gameplay_loads > loads; }, 1));
    // The snapshot includes levelNumber as well as cash, so the restart must leave the chosen
    // level alone too.
    EXPECT_EQ(stored(), before) << "no reward, coin or setting changed during the wait";
    t.frames(1);
    EXPECT_EQ(t->time().time_scale, 1.0f);
    EXPECT_EQ(LevelManager::levelNumber, 3);
    // Measured again after the reload, because the frozen time from before says nothing about
    // whether the new level's clock moves.
    const double restarted_at = t->time().time;
    t.seconds(1);
    EXPECT_GT(t->time().time, restarted_at) << "the reloaded level runs";
}

TEST_F(PausePanel, SettingsOverThePausePanelTakeEveryPressBeneathThem) {
    start(5);
    t.seconds(1);
    ASSERT_TRUE(press(gm().drvcanvas1, "pause"));
    ASSERT_TRUE(press(gm().pauseMenu, "settting"));
    t.frames(1);
    // Every corner and the centre of each pause button, and of the pause button itself:
    // settings take the press, and a press that lands on nothing of theirs changes nothing.
    std::vector<std::pair<std::string, Rect>> beneath;
    for (const char* h : {"resume", "restart", "settting", "skiplevel", "home"}) {
        GameObject* o = ui::find_button(gm().pauseMenu, h)->game_object();
        // The rectangles are read while the pause panel is covered: its buttons are still laid
        // out, only no longer on top.
        beneath.emplace_back(h, o->get<RectTransform>()->screen_rect());
    }
    beneath.emplace_back("pause", ui::find_button(gm().drvcanvas1, "pause")
                                      ->game_object()
                                      ->get<RectTransform>()
                                      ->screen_rect());
    // A hit may land on a label or image deep inside the panel, so the test climbs the parents
    // until it meets the panel or runs out, which also makes a hit on nothing count as outside.
    auto in_settings = [&](GameObject* o) {
        for (; o; o = o->parent())
            if (o == gm().settingpanel) return true;
        return false;
    };
    auto on_a_button = [](GameObject* o) {
        for (; o; o = o->parent())
            if (o->get<Button>()) return true;
        return false;
    };
    int blocked = 0;
    for (const auto& [handler, r] : beneath) {
        // The corners are moved in by one pixel so that they lie within the button: a button from
        // x 100 with width 50 is tried at 101 and 149.
        for (Vec2 p : {Vec2{r.x + 1, r.y + 1}, Vec2{r.x + r.w - 1, r.y + 1}, r.center(),
                       Vec2{r.x + 1, r.y + r.h - 1}, Vec2{r.x + r.w - 1, r.y + r.h - 1}}) {
            GameObject* top = t->ui().hit(p);
            EXPECT_TRUE(in_settings(top)) << handler << " at " << p.x << "," << p.y;
            // Pressing one of these would really do something, such as closing settings, and spoil
            // the points still to come. They are only checked for belonging to the settings panel.
            if (on_a_button(top)) continue;  // one of the settings' own buttons
            ++blocked;
            click(p);
            ASSERT_EQ(t->scenes().active_name(), "Gameplay") << handler;
            EXPECT_TRUE(shown(gm().settingpanel)) << handler;
            EXPECT_TRUE(shown(gm().pauseMenu)) << handler;
            EXPECT_FALSE(shown(gm().loadingPanel)) << handler;
        }
    }
    // Six buttons with five points each make 30 points. More than 20 must have been clicked, or
    // the skip above would have emptied the test.
    EXPECT_GT(blocked, 20);
    // The settings' own buttons still work, and back leaves the pause panel usable.
    const Rect back = ui::find_button(gm().settingpanel, "settingback")
                          ->object()
                          .get<RectTransform>()
                          ->screen_rect();
    // From here the clicks are meant to work: closing settings uncovers the pause panel, whose
    // home button then leads to the menu.
    click(back.center());
    EXPECT_FALSE(shown(gm().settingpanel));
    const Rect home =
        ui::find_button(gm().pauseMenu, "home")->object().get<RectTransform>()->screen_rect();
    click(home.center());
    t.frames(1);
    EXPECT_EQ(t->scenes().active_name(), "mainmenu");
}

TEST(StoredSum, AdditionsStopAtTheEndsOfTheRange) {
    struct Case {
        std::int32_t a, b, sum;
    };
    // The second case lands exactly on the top, 499 below it would go one past and is held there,
    // and the lowest plus the highest value gives -1 with no capping, as the true sum fits.
    for (Case c :
         {Case{1200, 500, 1700}, Case{kMax - 500, 500, kMax}, Case{kMax - 499, 500, kMax},
          Case{kMax, kMax, kMax}, Case{kMin, -1, kMin}, Case{kMin, kMax, -1}, Case{-300, 500, 200}})
        EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

// Every handler that adds to "TotalCash" or "score", at the top of the range.
TEST_F(PausePanel, CashAndScoreAdditionsSaturateAtTheTop) {
    // Set before the scene loads, since the cash text is checked against it right after the start.
    // Only 100 is left below the top, so a level reward larger than that has to be capped.
    t->prefs().set_int("TotalCash", kMax - 100);
    start(2);
    EXPECT_EQ(gm().EANTTEXT->text, std::to_string(kMax - 100));
    gm().complete();
    EXPECT_EQ(t->prefs().get_int("TotalCash"), kMax);
    EXPECT_EQ(gm().totalCoins->text, std::to_string(kMax));
    // Adds again with the total already at the top, where a plain addition would overflow.
    gm().watchvidoadd();
    EXPECT_EQ(t->prefs().get_int("TotalCash"), kMax);
    EXPECT_EQ(gm().totalCoins->text, std::to_string(kMax));

    // Five below the top, less than a coin adds, so collecting one has to be capped.
    t->prefs().set_int("score", kMax - 5);
    // A bare object with the coin tag is enough for the collector, so the test does not depend on
    // where the level places its coins.
    GameObject* coin = t->create("coin");
    coin->tag = "Coin";
    TaxiCoin* collector = lm().player->get<TaxiCoin>();
    ASSERT_NE(collector, nullptr);
    collector->collect(*coin);
    EXPECT_EQ(t->prefs().get_int("score"), kMax);
}

}  // namespace
}  // namespace fl
