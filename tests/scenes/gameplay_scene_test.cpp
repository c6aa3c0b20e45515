/*
 * Plays the gameplay scene on stepped game time and checks what the level and game managers show,
 * store and load. A typical test calls start with a level number, boards the passenger with
 * take_the_fare, fires the drop-off through enter_drop_zone and then waits on a condition with
 * until. Timings are compared within one and a half frame steps, because a change can only be seen
 * on a frame boundary. Progress passes between scenes through the preference store, so several
 * tests seed keys there first. Two tests hand the whole drive to the autoplay bot and read the
 * events it leaves behind.
 */
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/animator.hpp"
#include "engine/audio_source.hpp"
#include "engine/box_collider.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/sphere_collider.hpp"
#include "engine/text.hpp"
#include "level/player.hpp"
#include "level/route_guide.hpp"
#include "scenes/gameplay_fixture.hpp"
#include "scenes/level_autoplay.hpp"
#include "vehicle/driving_controls.hpp"
#include "vehicle/handling_table.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {
namespace {

using test::GameplayScene;

// Fires the drop-off by handing the zone's collider straight to the player's trigger handler, so
// no driving is needed. It must run while an object tagged DROP can still be found. The fatal
// assertion only leaves this helper; the calling test goes on after it.
void enter_drop_zone(LevelManager& lm, Runtime& rt) {
    GameObject* zone = rt.find_with_tag("DROP");
    ASSERT_NE(zone, nullptr);
    lm.player->get<Player>()->on_trigger_enter(*zone->get<BoxCollider>());
}

// The body of a figure, the renderer that takes the dress.
GameObject* body_of(GameObject* figure) {
    // The index is part of how the figures are built: putting another child in front of the body
    // would point every dress check at the wrong object.
    return figure->child(1);
}

TEST_F(GameplayScene, MissionPanelShowsOnEachLevelsSchedule) {
    // Seconds from the level's start to the panel, indexed by level minus one: level 3 reads
    // expected[2], which is 29.1.
    const double expected[10] = {27.1, 25.6, 29.1, 27.8, 19.3, 16.3, 10.8, 9.1, 22.1, 10.6};
    for (int level = 1; level <= 10; ++level) {
        start(level);
        ASSERT_FALSE(shown(gm().instructionpanel)) << level;
        // The limit of 40 seconds has to stay above the longest schedule in the table, 29.1.
        ASSERT_TRUE(until([&] { return shown(gm().instructionpanel); }, 40)) << level;
        EXPECT_NEAR(since_start(), expected[level - 1], 1.5 * kStep) << "level " << level;
        EXPECT_FALSE(shown(gm().DRVCANVAS)) << "controls wait for OK, level " << level;
    }
    // The texts keep their own spelling.
    start(3);
    // The leading space belongs to the stored text, and the comparison is exact, so tidying the
    // wording in the scene breaks this.
    EXPECT_EQ(gm().instruction->text, " DROP A WOMAN AT THE CHRISTMAS EVENT.");
    start(10);
    EXPECT_EQ(gm().instruction->text, "PICK A UP BANK OFFICER AND DROP AT HER HOME STOP");
}

TEST_F(GameplayScene, PauseFreezesThePickupAndResumeContinuesIt) {
    start(1);
    // Ten seconds is well short of level 1's 27.1, so the pause lands while the pick-up is still
    // running.
    t.seconds(10);
    ASSERT_TRUE(press(gm().drvcanvas1, "pause"));
    EXPECT_TRUE(shown(gm().pauseMenu));
    const double frozen_at = t->time().time;
    t.seconds(20);  // real time passes, game time does not
    // Exact equality is intended: a paused frame must add nothing at all to game time, not merely
    // very little.
    EXPECT_EQ(t->time().time, frozen_at);
    EXPECT_FALSE(shown(gm().instructionpanel));
    ASSERT_TRUE(press(gm().pauseMenu, "resume"));
    ASSERT_TRUE(until([&] { return shown(gm().instructionpanel); }));
    // The 20 paused seconds do not count: 10 before the pause and about 17.1 after it still add up
    // to the unpaused schedule.
    EXPECT_NEAR(since_start(), 27.1, 1.5 * kStep);
}

// Where the passenger is aboard from the start, the level's first frame seats and dresses
// them; level 5 plays no entry state at all.
TEST_F(GameplayScene, LevelStartSeatsThePassengerAlreadyAboard) {
    struct Case {
        int level;
        int dress;  // male dress of the seated man; -1: as authored
    };
    for (Case c : {Case{4, 9}, Case{5, -1}, Case{7, 8}}) {
        start(c.level);
        // Child 9 is the seated man in the order every taxi shares; the level scripts reach these
        // figures by index, not by name.
        GameObject* seated = lm().player->child(9);
        ASSERT_TRUE(shown(seated)) << c.level;
        auto* r = body_of(seated)->get<MeshRenderer>();
        if (c.dress >= 0) {
            EXPECT_EQ(r->shared_material(), gm().maleMaterils[c.dress]) << c.level;
        }
        if (c.level == 5) {
            EXPECT_FALSE(shown(lm().stoppoint5));
        }
        // On level 7 the man outside the taxi and the one seated in it have to wear the same
        // material, so both are checked against index 8.
        if (c.level == 7) {
            EXPECT_EQ(body_of(lm().vipman)->get<MeshRenderer>()->shared_material(),
                      gm().maleMaterils[8]);
        }
    }
}

TEST_F(GameplayScene, TheLevel10PickupSeatsTheBankOfficer) {
    start(10);
    take_the_fare();
    GameObject* taxi = lm().player;
    EXPECT_FALSE(shown(lm().banker));
    // The state name shows that the entry animation was really chosen, which the visibility checks
    // alone could not tell.
    EXPECT_EQ(lm().bankgirl->get<Animator>()->current_state(), "femaleenter3");
    // Children 4 and 12 are the closed and the open rear door. They are swapped rather than
    // animated, so exactly one of the two should be visible here.
    EXPECT_FALSE(shown(taxi->child(4)));
    EXPECT_TRUE(shown(taxi->child(12)));
    // Fatal, unlike its neighbours, because the material check that follows only means something
    // once the seated woman, child 5, is on show.
    ASSERT_TRUE(shown(taxi->child(5)));
    EXPECT_EQ(taxi->child(5)->child(1)->get<MeshRenderer>()->shared_material(),
              gm().femaleMaterials[4]);
    EXPECT_TRUE(gm().drvcam->get<Camera>()->enabled());
}

// Drop-off to completion takes the level's tableau plus 3 seconds of victory panel.
TEST_F(GameplayScene, DropOffTableauVictoryAndCompletion) {
    // One row per level: how long the closing scene runs before the victory panel, and which
    // figure is left standing beside the taxi, with -1 for no check.
    struct Case {
        int level;
        double tableau;
        int standing;  // the child that steps out: 8 a woman, 10 a man
    };
    for (Case c : {Case{8, 3.5, 10}, Case{4, 6.5, -1}, Case{1, 5.5, 8}}) {
        start(c.level);
        // Seeded anew on each pass, so every level starts from 1200 and must end at 1700 whatever
        // the previous pass earned.
        t->prefs().set_int("TotalCash", 1200);
        take_the_fare();
        EXPECT_TRUE(shown(gm().DRVCANVAS));
        // A coin is not a drop-off: the mission carries on.
        if (GameObject* coin = t->find_with_tag("Coin")) {
            // Sends a different collider through the same trigger handler, which has to tell the
            // two apart by what was touched. The block is skipped on a level without a coin.
            lm().player->get<Player>()->on_trigger_enter(*coin->get<SphereCollider>());
            t.frames(1);
            EXPECT_TRUE(shown(gm().DRVCANVAS)) << c.level;
            EXPECT_NE(t->find_with_tag("DROP"), nullptr) << c.level;
        }
        enter_drop_zone(lm(), *t);
        // Taken right after the trigger, so both waits below are measured from the drop-off
        // itself.
        const double dropped = t->time().time;
        EXPECT_FALSE(shown(gm().DRVCANVAS));
        EXPECT_EQ(t->find_with_tag("DROP"), nullptr) << "the zone fires once";
        GameObject* taxi = lm().player;
        // Child 7 is the door used for the drop-off and child 6 the meter: one appears as the
        // other goes.
        EXPECT_TRUE(shown(taxi->child(7))) << c.level;
        EXPECT_FALSE(shown(taxi->child(6))) << c.level;
        if (c.standing >= 0) {
            EXPECT_TRUE(shown(taxi->child(c.standing))) << c.level;
        }
        if (c.level == 8) {
            EXPECT_TRUE(shown(lm().level8endcam));
            EXPECT_EQ(body_of(taxi->child(10))->get<MeshRenderer>()->shared_material(),
                      gm().maleMaterils[9]);
        }
        // Level 4 shows its own camera for the closing scene, so the driving camera has to be off
        // at the same time.
        if (c.level == 4) {
            EXPECT_TRUE(shown(lm().CAMFISH4));
            EXPECT_FALSE(gm().drvcam->get<Camera>()->enabled());
            EXPECT_FALSE(shown(taxi->child(5)));
        }
        ASSERT_TRUE(until([&] { return shown(gm().Victorypanel); }, 10));
        EXPECT_NEAR(t->time().time - dropped, c.tableau, 1.5 * kStep) << c.level;
        ASSERT_TRUE(until([&] { return shown(gm().completepanel); }, 10));
        // Measured from the drop-off too, not from the victory panel: for level 1 that is 5.5
        // seconds to the victory panel and 8.5 to completion.
        EXPECT_NEAR(t->time().time - dropped, c.tableau + 3, 1.5 * kStep) << c.level;
        EXPECT_FALSE(shown(gm().Victorypanel));
        EXPECT_EQ(t->prefs().get_int("TotalCash"), 1700);
        EXPECT_EQ(gm().totalCoins->text, "1700");
        // The text carries a leading space before the number.
        EXPECT_EQ(gm().coinCounterText->text, " 10");
        EXPECT_EQ(gm().drvcanvas1->get<Canvas>()->render_mode, CanvasRenderMode::ScreenSpaceCamera);
        EXPECT_TRUE(shown(gm().fxcam));
    }
}

TEST_F(GameplayScene, CoinCounterHidesItsChildAfter3SecondsAndEndsAfter8AndAHalf) {
    start(2);
    // Completing directly skips the drive, so the counter's times are measured from this call
    // alone.
    gm().complete();
    const double done = t->time().time;
    GameObject* counter = gm().completepanel->child(0);
    ASSERT_TRUE(until([&] { return !shown(counter); }, 5));
    EXPECT_NEAR(t->time().time - done, 3.0, 1.5 * kStep);
    // Hiding the child does not stop the count: it goes on for another 5.5 seconds, to 8.5 in all.
    ASSERT_TRUE(until([&] { return !gm().countingCoins; }, 10));
    EXPECT_NEAR(t->time().time - done, 8.5, 1.5 * kStep);
    EXPECT_EQ(gm().earnedCoins, 10);
}

TEST_F(GameplayScene, LevelPlayedKeepsTheHighestLevelFinished) {
    struct Case {
        int level, played_before, played_after;
    };
    // Finishing level 3 with 7 on record leaves 7, while finishing level 8 with 5 on record raises
    // it to 8.
    for (Case c : {Case{3, 7, 7}, Case{8, 5, 8}}) {
        t->prefs().set_int("LevelPlayed", c.played_before);
        start(c.level);
        gm().complete();
        EXPECT_EQ(t->prefs().get_int("LevelPlayed"), c.played_after) << c.level;
    }
}

TEST_F(GameplayScene, NextLoadsTheFollowingLevelOrTheMenuAfterFiveSeconds) {
    struct Case {
        int level;
        const char* scene;
    };
    for (Case c : {Case{4, "Gameplay"}, Case{10, "mainmenu"}}) {
        start(c.level);
        gm().complete();
        // Read after start, so the load that start caused is not mistaken for the one the button
        // asks for.
        const int loads = gameplay_loads;
        ASSERT_TRUE(press(gm().completepanel, "next"));
        EXPECT_TRUE(shown(gm().loadingPanel));
        // The two waits straddle the five-second delay: nothing at 4.9, done at 5.1.
        t.seconds(4.9);
        // Going from level 4 to 5 the scene name is the same before and after, so only the load
        // count can show that the reload has not come early.
        EXPECT_EQ(gameplay_loads, loads) << "not before the loading delay";
        EXPECT_EQ(t->scenes().active_name(), "Gameplay");
        t.seconds(0.2);
        EXPECT_EQ(t->scenes().active_name(), c.scene);
        // The number is stored even past the last level: after level 10 it is 11, and the menu is
        // loaded instead of a level.
        EXPECT_EQ(t->prefs().get_int("levelNumber"), c.level + 1);
        if (std::string(c.scene) == "Gameplay") {
            // The new scene needs a frame to read the stored number before its level and badge can
            // be checked.
            t.frames(1);
            EXPECT_EQ(LevelManager::levelNumber, c.level + 1);
            EXPECT_EQ(lm().levelno->text, std::to_string(c.level + 1));
        }
    }
}

TEST_F(GameplayScene, SkipRewardOnLevel6ReloadsAtOnceOnLevel7) {
    start(6);
    const int loads = gameplay_loads;
    gm().Levelskiped();
    t.frames(1);
    // One frame is enough here, whereas the next button waits five seconds behind the loading
    // panel.
    EXPECT_EQ(gameplay_loads, loads + 1);
    EXPECT_EQ(t->prefs().get_int("levelNumber"), 7);
}

TEST_F(GameplayScene, DoubleRewardPaysAgainEachTime) {
    start(2);
    gm().complete();
    gm().watchvidoadd();
    // The store starts empty: completion pays 500 and the first reward another 500.
    EXPECT_EQ(t->prefs().get_int("TotalCash"), 1000);
    EXPECT_FALSE(shown(gm().reward2x));
    // Called directly, since the button is hidden by now. The method itself does not refuse a
    // second call, and the total goes from 1000 to 1500.
    gm().watchvidoadd();
    EXPECT_EQ(t->prefs().get_int("TotalCash"), 1500);
    EXPECT_EQ(gm().totalCoins->text, "1500");
}

TEST_F(GameplayScene, RestartFromThePausePanelReloadsTheSameLevel) {
    start(3);
    t.seconds(2);
    ASSERT_TRUE(press(gm().drvcanvas1, "pause"));
    const int loads = gameplay_loads;
    ASSERT_TRUE(press(gm().pauseMenu, "restart"));
    EXPECT_FALSE(shown(gm().pauseMenu));
    EXPECT_TRUE(shown(gm().loadingPanel));
    // The level number stays the same on a restart, so the reload is recognised by the load count.
    ASSERT_TRUE(until([&] { return gameplay_loads > loads; }, 6));
    t.frames(1);
    EXPECT_EQ(LevelManager::levelNumber, 3);
    // Pausing stops game time, and the reloaded level must not inherit that.
    EXPECT_EQ(t->time().time_scale, 1.0f);
}

TEST_F(GameplayScene, HomeWhilePausedLoadsTheMenu) {
    start(5);
    gm().pause();
    ASSERT_TRUE(press(gm().pauseMenu, "home"));
    // No loading delay on this way out: the menu is active after a single frame, although the game
    // was paused.
    t.frames(1);
    EXPECT_EQ(t->scenes().active_name(), "mainmenu");
}

TEST_F(GameplayScene, StoredLevelOutsideTheTenGoesBackToTheMenu) {
    // 0 and 11 are the nearest values outside the range on either side; -2 covers negative
    // numbers.
    for (int level : {0, 11, -2}) {
        start(level);
        t.frames(1);
        EXPECT_EQ(t->scenes().active_name(), "mainmenu") << level;
        EXPECT_TRUE(t.logged("stored level " + std::to_string(level))) << level;
    }
}

TEST_F(GameplayScene, SoundAndControlSettingsAreRestoredAtStart) {
    struct Case {
        int sound;
        float volume;
        bool muscon;
    };
    // Only a stored 1 mutes. Both 3 and 0 give full volume, with the other of the two icons
    // active.
    for (Case c : {Case{1, 0, true}, Case{3, 1, false}, Case{0, 1, false}}) {
        t->prefs().set_int("Sound", c.sound);
        start(1);
        EXPECT_EQ(gm().bgsound->get<AudioSource>()->volume, c.volume) << c.sound;
        EXPECT_EQ(gm().muscon->active_self(), c.muscon) << c.sound;
        EXPECT_EQ(gm().muscioff->active_self(), !c.muscon) << c.sound;
    }
    struct Control {
        int stored;  // -1: absent
        ControlSchemeKind before, after;
    };
    // A missing key falls back to the steering wheel, an unknown 5 leaves the current scheme
    // alone, and 1 picks the touch buttons. Each row starts from tilt, so a change and a
    // non-change look different.
    for (Control c : {Control{-1, ControlSchemeKind::Tilt, ControlSchemeKind::SteeringWheel},
                      Control{5, ControlSchemeKind::Tilt, ControlSchemeKind::Tilt},
                      Control{1, ControlSchemeKind::Tilt, ControlSchemeKind::TouchButtons}}) {
        // Clears what the previous row stored; otherwise the first row would not be a missing key.
        t->prefs().delete_all();
        if (c.stored >= 0) t->prefs().set_int("MyControl", c.stored);
        DrivingControls::select(c.before);
        start(2);
        EXPECT_EQ(DrivingControls::selected(), c.after) << c.stored;
    }
    // The selected scheme is static and outlives this test's runtime, so it is put back for the
    // tests that follow.
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
}

// The whole story from level 1 on a fresh store, as the automation runs it.
TEST_F(GameplayScene, AutoplayPlaysLevelOneToTenAndEndsAtTheMenu) {
    std::vector<nlohmann::ordered_json> events;
    t->set_event_sink([&](const nlohmann::ordered_json& e) { events.push_back(e); });
    t->prefs().set_int("levelNumber", 1);
    t->scenes().load("Gameplay");
    LevelAutoplay bot(*t, true);
    // The hook holds the bot by reference, so no frame may run once the bot is gone.
    t->add_frame_hook([&] { bot.tick(); });
    // The cap of 72,000 frames only keeps a stuck run from hanging; a good run leaves the loop by
    // quitting.
    for (int i = 0; i < 60 * 60 * 20 && !t->quitting(); ++i) t->frame(kStep);
    ASSERT_TRUE(bot.finished());
    EXPECT_FALSE(bot.failed());
    EXPECT_EQ(t->scenes().active_name(), "mainmenu");
    // Ten levels at 500 each on a store that began empty.
    EXPECT_EQ(t->prefs().get_int("TotalCash"), 5000);
    EXPECT_EQ(t->prefs().get_int("LevelPlayed"), 10);

    // Per level: started, OK pressed, dropped off, completed with 500 more, next pressed.
    std::vector<std::string> seen;
    int level = 0, cash = 0;
    for (const auto& e : events) {
        const std::string ev = e["event"];
        if (ev == "level") {
            // Counting up before comparing means the levels must arrive as 1, 2, 3 and so on, with
            // no repeat and no gap.
            EXPECT_EQ(e["n"], ++level);
            seen.push_back("level");
        } else if (ev == "press") {
            seen.push_back(e["handler"]);
        } else if (ev == "dropoff") {
            EXPECT_EQ(e["level"], level);
            seen.push_back("dropoff");
        } else if (ev == "complete") {
            cash += 500;
            EXPECT_EQ(e["cash"], cash);
            seen.push_back("complete");
        }
    }
    ASSERT_EQ(level, 10);
    for (int i = 0; i < 10; ++i) {
        // Each level fills five entries in a row, so the third level (i = 2) is entries 10 to 14.
        const std::vector<std::string> one(seen.begin() + i * 5, seen.begin() + i * 5 + 5);
        EXPECT_EQ(one, (std::vector<std::string>{"level", "OK", "dropoff", "complete", "next"}))
            << "level " << i + 1;
    }
}

}  // namespace
}  // namespace fl

namespace fl {
namespace {

// A drop-off the taxi can stop under but never enter: the bot reports it and ends the run
// instead of waiting for the frame budget.
TEST_F(GameplayScene, AutoplayGivesUpClearlyWhenTheZoneCannotBeEntered) {
    std::vector<nlohmann::ordered_json> events;
    t->set_event_sink([&](const nlohmann::ordered_json& e) { events.push_back(e); });
    start(7);
    GameObject* drop = t->find_with_tag("DROP");
    // Lifts the zone 40 units straight up. Its place on the map stays the same, so the bot can
    // still drive to it but never touch it.
    drop->local_position = drop->local_position + Vec3{0, 40, 0};
    LevelAutoplay bot(*t, true);
    t->add_frame_hook([&] { bot.tick(); });
    for (int i = 0; i < 60 * 120 && !t->quitting(); ++i) t->frame(kStep);
    // Quitting before the 7,200 frames are used up is the point of the test: the bot has to end
    // the run by itself.
    EXPECT_TRUE(t->quitting());
    EXPECT_TRUE(bot.failed());
    // Fatal because back() must not be called on an empty vector.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["event"], "autoplay_failed");
    EXPECT_EQ(events.back()["level"], 7);
}

}  // namespace
}  // namespace fl

namespace fl {
namespace {

// Everything the scripts switch is wired in the scene, for every level.
TEST_F(GameplayScene, EveryReferenceTheScriptsUseIsWired) {
    start(1);
    // Looked up by the names the scene file uses, so odd spellings must stay exactly as they are.
    for (const char* name :
         {"mareezcam", "level8endcam", "bankgirl",     "banker",   "doctor",     "poepl3",
          "pepl1",     "stoppoint5",   "vipman",       "labou8",   "PLANE",      "hotelcam1",
          "hotelcam2", "hotelitem",    "manpassnger1", "carsitem", "passngser3", "CAMFISH4",
          "student5",  "camf5nsh",     "cam4",         "langra",   "langracam",  "GIRLENTERCAR",
          "TARNCAM1",  "TARNCAM2",     "tarncam3",     "tarncam4", "FEMEL1",     "fadepanel",
          "busdoor"})
        EXPECT_NE(lm().ref(name), nullptr) << name;
    for (const char* name :
         {"completepanel", "Victorypanel", "bgsound", "muscon", "muscioff", "terminamusc",
          "drvcanvas1", "DRVCANVAS", "fxcam", "pauseMenu", "doorcam", "terminacam", "drvcam",
          "ROADBUS", "terminalbus", "loadingPanel", "settingpanel", "instructionpanel", "reward2x"})
        EXPECT_NE(gm().ref(name), nullptr) << name;
    EXPECT_TRUE(gm().instruction && gm().totalCoins && gm().EANTTEXT && gm().coinCounterText);
    // The sizes follow from the highest indices the tests above use: 4 for the women's materials
    // and 9 for the men's.
    EXPECT_GE(gm().femaleMaterials.size(), 5u);
    EXPECT_GE(gm().maleMaterils.size(), 10u);
    EXPECT_EQ(lm().levels.size(), 10u);
    EXPECT_EQ(lm().startPos.size(), 10u);
    ASSERT_NE(gm().carData, nullptr);
    EXPECT_EQ(lm().players.size(), gm().carData->cars.size());
    // The scripts reach children up to index 12, so a taxi needs at least 13.
    for (GameObject* taxi : lm().players) EXPECT_GE(taxi->child_count(), 13u) << taxi->name;
    // Each taxi drives as the handling table says for its position.
    for (std::size_t i = 0; i < lm().players.size(); ++i) {
        // The match is by position: taxi i in the players list must carry row i of the handling
        // table, so reordering either one breaks it.
        const auto* car = lm().players[i]->get<VehicleController>();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->tuning.mass, HandlingTable::shared().taxi(i).mass) << i;
        EXPECT_EQ(car->tuning.top_speed, HandlingTable::shared().taxi(i).topSpeed) << i;
    }
    EXPECT_NE(gm().completepanel->child(0), nullptr);
}

}  // namespace
}  // namespace fl

namespace fl {
namespace {

TEST_F(GameplayScene, GuideArrowPointsAlongTheRouteOnlyWhileDriving) {
    start(9);
    GameObject* guide = t->find("DropGuide");
    ASSERT_NE(guide, nullptr);
    GameObject* arrow = guide->child(0);
    // One second in, the passenger is still being picked up and the arrow has to stay hidden.
    t.seconds(1);
    EXPECT_FALSE(arrow->active_self()) << "not during the pick-up";
    take_the_fare();
    t.frames(2);
    ASSERT_TRUE(arrow->active_self());
    // Along the streets, not through the buildings: at the route a little way ahead.
    ASSERT_NE(RouteGuide::instance, nullptr);
    ASSERT_TRUE(RouteGuide::instance->active());
    // Height is dropped so that only the heading counts. A dot product above 0.99 allows roughly 8
    // degrees between the arrow's direction and the route point 12 units ahead.
    Vec3 to = RouteGuide::instance->ahead(12.0f) - guide->position();
    to.y = 0;
    EXPECT_GT(guide->forward().dot(to.normalized()), 0.99f);
    enter_drop_zone(lm(), *t);
    t.frames(2);
    EXPECT_FALSE(arrow->active_self());
}

}  // namespace
}  // namespace fl
