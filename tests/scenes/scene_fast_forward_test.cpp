/*
 * Plays levels through their opening and closing scenes with the fast-forward control held or left
 * alone, and checks the time scale, the stored values and the game times. play() drives a whole
 * level: it waits for the mission panel, accepts it, drops the fare by calling the trigger
 * directly, and waits for the completion panel. The control is offered when the stored SceneSeen
 * flags say a scene was viewed before, so the tests set those flags ahead of starting a level.
 */
#include <string>
#include <vector>

#include "engine/box_collider.hpp"
#include "engine/button.hpp"
#include "level/player.hpp"
#include "level/scene_fast_forward.hpp"
#include "scenes/gameplay_fixture.hpp"

namespace fl {
namespace {

using test::GameplayScene;

struct FastForward : GameplayScene {
    SceneFastForward& ff() { return *t->find("FastForward")->get<SceneFastForward>(); }
    bool offered() { return ff().control->game_object()->active_in_hierarchy(); }
    void drop_off() {
        GameObject* zone = t->find_with_tag("DROP");
        // ASSERT_NE returns from the function it stands in and so needs a void one; play(), which
        // returns a pair, uses EXPECT_TRUE instead.
        ASSERT_NE(zone, nullptr);
        lm().player->get<Player>()->on_trigger_enter(*zone->get<BoxCollider>());
    }
    // Plays the level to its completion panel; `hold` keeps the control down whenever it is
    // offered. Returns the game times the mission panel and the completion panel showed.
    std::pair<double, double> play(int level, bool hold, bool& ever_offered) {
        start(level);
        ff().remember_viewings = true;  // as in a window
        ever_offered = false;
        // Runs before each look at the panels. Tying the press to offered() lets go of the control
        // as soon as it is withdrawn, as a player's finger would lose it.
        auto step = [&] {
            ever_offered = ever_offered || offered();
            ff().control->pressed = hold && offered();
        };
        until([&] {
            step();
            return shown(gm().instructionpanel);
        });
        const double mission = since_start();
        EXPECT_TRUE(press(gm().instructionpanel, "OK"));
        t.frames(2);
        drop_off();
        until([&] {
            step();
            return shown(gm().completepanel);
        });
        // The control is let go for one frame before returning, so the next run does not begin
        // with it down.
        ff().control->pressed = false;
        t.frames(1);
        return {mission, since_start()};
    }
};

TEST_F(FastForward, NeverOnAFirstViewingAndTheViewingsAreRemembered) {
    // Starts true so that the false expected below has to come from play(), which clears it and
    // then records offers.
    bool offered_once = true;
    play(4, true, offered_once);
    EXPECT_FALSE(offered_once);
    EXPECT_FLOAT_EQ(t->time().time_scale, 1.0f);
    EXPECT_EQ(t->prefs().get_int("SceneSeen4Open"), 1);
    EXPECT_EQ(t->prefs().get_int("SceneSeen4Close"), 1);
    EXPECT_EQ(t->prefs().get_int("SceneSeen5Open"), 0) << "each level has its own";
}

TEST_F(FastForward, ASecondViewingHeldRunsTheSameScenesAndStoresTheSame) {
    // The same level played once normally, once hurried, on the same stored start.
    std::vector<std::pair<std::string, PreferenceStore::Value>> normal_prefs, hurried_prefs;
    std::pair<double, double> normal, hurried;
    bool offered = false;
    t->prefs().set_int("SceneSeen7Open", 1);
    t->prefs().set_int("SceneSeen7Close", 1);
    normal = play(7, false, offered);
    EXPECT_TRUE(offered);
    normal_prefs = t->prefs().entries();
    // The first run changed these, so they go back to 0 before the second; otherwise the two sets
    // of stored values would differ by the first run's earnings.
    t->prefs().set_int("TotalCash", 0);
    t->prefs().set_int("LevelPlayed", 0);
    hurried = play(7, true, offered);
    hurried_prefs = t->prefs().entries();
    EXPECT_TRUE(offered);
    EXPECT_EQ(normal_prefs, hurried_prefs) << "nothing the scenes store changes";
    // Game time still runs every step: the panels come at the same game seconds, to the
    // coarser frame of the hurried run.
    EXPECT_NEAR(hurried.first, normal.first, 0.2);
    // Measured from the mission panel, so a small shift in the opening scene is not counted again
    // here.
    EXPECT_NEAR(hurried.second - hurried.first, normal.second - normal.first, 0.5);
    EXPECT_FLOAT_EQ(t->time().time_scale, 1.0f) << "released at the scene's end";
}

TEST_F(FastForward, NeverWritesAPausedScaleAndRestoresOnlyItsOwn) {
    t->prefs().set_int("SceneSeen3Open", 1);
    start(3);
    t.seconds(1);
    ASSERT_TRUE(offered());
    ff().control->pressed = true;
    t.frames(1);
    EXPECT_FLOAT_EQ(t->time().time_scale, SceneFastForward::kScale);
    gm().pause();
    t.frames(2);
    EXPECT_FLOAT_EQ(t->time().time_scale, 0.0f) << "the pause holds while the control is down";
    ff().control->pressed = false;
    t.frames(2);
    EXPECT_FLOAT_EQ(t->time().time_scale, 0.0f) << "a release does not undo the pause";
    gm().resume();
    ff().control->pressed = true;
    t.frames(1);
    EXPECT_FLOAT_EQ(t->time().time_scale, SceneFastForward::kScale);
    ff().control->pressed = false;
    t.frames(1);
    EXPECT_FLOAT_EQ(t->time().time_scale, 1.0f);
}

}  // namespace
}  // namespace fl
