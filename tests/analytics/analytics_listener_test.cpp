// The listener's event names in every mode, through the real service and SDK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "analytics/analytics_fixture.hpp"
#include "state/pref_keys.hpp"

namespace fl {
namespace {

using Handler = void (AnalyticsListener::*)();
using A = AnalyticsListener;

// In the order of the moments.
const Handler kHandlers[A::kMoments] = {
    &A::UserConsent_Panel_Opened,
    &A::UserConsent_Panel_Closed,
    &A::UserConsentYes_BtnClick,
    &A::UserConsentNo_BtnClick,
    &A::MenuScreenOpen,
    &A::MenuScreenClose,
    &A::Exit_Panel_Opened,
    &A::Exit_Panel_Closed,
    &A::carSelectionOpen,
    &A::carSelectionclose,
    &A::ModeSelectionOpen,
    &A::ModeSelectionClose,
    &A::LevelSelectionOpen,
    &A::LevelSelectionClose,
    &A::GamePlay_Scene_Opened,
    &A::GamePlay_Scene_Closed,
    &A::Pause_Panel_Opened,
    &A::Pause_Panel_Closed,
    &A::LevelComplete_Panel_Opened,
    &A::LevelComplete_Panel_Closed,
    &A::LevelFailed_Panel_Opened,
    &A::LevelFailed_Panel_Closed,
};

// The stored levels are 2, 4 and 6 (reported 3, 5 and 7); only the mode in force when the
// listener is enabled takes its level, the others keep 0. "" = not sent in that mode.
TEST(AnalyticsListener, EventNamesForEachMode) {
    // These twelve names and the ten of a case line up by index with the 22 entries of kHandlers,
    // so a new moment needs its name at the same position. The spelling is compared exactly,
    // including the small "closed" of the car selection.
    const std::vector<std::string> same{
        "UserConsent_Panel_Opened",       "UserConsent_Panel_Closed",
        "UserConsent_Panel_Yes_BtnClick", "UserConsent_Panel_No_BtnClick",
        "MainMenu_Screen_Opened",         "MainMenu_Screen_Closed",
        "MainMenu_Exit_Panel_Opened",     "MainMenu_Exit_Panel_Closed",
        "CarSelection_Screen_Opened",     "CarSelection_Screen_closed",
        "ModeSelection_Screen_Opened",    "ModeSelection_Screen_Closed"};
    // Only mode 0 puts its level into the pause names: in mode 1 the start says 5 while the pause
    // says 0. Mode 3 still sends the level selection and pause events but none for start, close,
    // complete or failed. The colon in "Level_:3_closed" is part of the expected name.
    struct Case {
        int mode;
        std::vector<std::string> level_names;  // the ten mode-dependent rows
    } cases[] = {
        {0,
         {"Mode_0_LevelSelection_Screen_Opened", "Mode_0_LevelSelection_Screen_Closed",
          "Mode_0_Level_3_Started", "Mode_0_Level_:3_closed", "Mode_0_Level_3_Paused",
          "Mode_0_Level_3_Paused_Closed", "Mode_0_Level_3_Complete",
          "Mode_0_Level_3_Complete_Panel_Close", "Mode_0_Level_3_Failed",
          "Mode_0_Level_3_Fail_Panel_Close"}},
        {1,
         {"Mode_1_LevelSelection_Screen_Opened", "Mode_1_LevelSelection_Screen_Closed",
          "Mode_1_Level_5_Started", "Mode_1_Level_:5_closed", "Mode_1_Level_0_Paused",
          "Mode_1_Level_0_Paused_Closed", "Mode_1_Level_5_Complete",
          "Mode_1_Level_5_Complete_Panel_Close", "Mode_1_Level_5_Failed",
          "Mode_1_Level_5_Fail_Panel_Close"}},
        {2,
         {"Mode_2_LevelSelection_Screen_Opened", "Mode_2_LevelSelection_Screen_Closed",
          "Mode_2_Level_7_Started", "Mode_2_Level_:7_closed", "Mode_2_Level_0_Paused",
          "Mode_2_Level_0_Paused_Closed", "Mode_2_Level_7_Complete",
          "Mode_2_Level_7_Complete_Panel_Close", "Mode_2_Level_7_Failed",
          "Mode_2_Level_7_Fail_Panel_Close"}},
        {3,
         {"Mode_3_LevelSelection_Screen_Opened", "Mode_3_LevelSelection_Screen_Closed", "", "",
          "Mode_3_Level_0_Paused", "Mode_3_Level_0_Paused_Closed", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // A new run for each mode, so no level taken by the previous mode's listener carries over.
        test::AnalyticsRun run;
        auto& prefs = run.rt->prefs();
        // The mode and levels must be stored before make_listener, because enabling the listener
        // is what reads the levels.
        prefs.set_int(std::string(keys::kSelectMode), c.mode);
        prefs.set_int(std::string(keys::kSelectedLevel), 2);
        prefs.set_int(std::string(keys::kSelectedLevel2), 4);
        prefs.set_int(std::string(keys::kSelectedLevel3), 6);
        run.make_service();
        // Initialisation comes first because moments reported before it are dropped, not queued.
        run.initialise();
        AnalyticsListener& l = run.make_listener();
        std::vector<std::string> expected = same;
        expected.insert(expected.end(), c.level_names.begin(), c.level_names.end());
        for (int i = 0; i < A::kMoments; ++i) {
            // Clearing drops the login event and the previous moment, so each handler is judged
            // alone.
            run.sent.clear();
            (l.*kHandlers[i])();
            const std::string& want = expected[static_cast<std::size_t>(i)];
            if (want.empty()) {
                EXPECT_TRUE(run.sent.empty()) << "moment " << i;
            } else {
                // Exactly one event is expected, and no frame is needed before the check: with no
                // backlog waiting, the service sends in the same call.
                EXPECT_THAT(run.sent_names(), ::testing::ElementsAre(want)) << "moment " << i;
            }
        }
    }
}

// The level is taken when the listener is enabled; the mode is read afresh at every call.
TEST(AnalyticsListener, LevelTakenOnEnableModeReadAtEachCall) {
    test::AnalyticsRun run;
    auto& prefs = run.rt->prefs();
    run.make_service();
    run.initialise();
    // Nothing is stored yet, so the listener is enabled in mode 0 with stored level 0, which it
    // reports as 1.
    AnalyticsListener& l = run.make_listener();
    run.sent.clear();
    prefs.set_int(std::string(keys::kSelectedLevel), 8);
    l.GamePlay_Scene_Opened();  // still the level taken on enable
    prefs.set_int(std::string(keys::kSelectMode), 1);
    l.GamePlay_Scene_Opened();  // mode 1 has taken no level yet
    // The mode has to be back at 0 before the listener is switched off and on, since enabling
    // takes the level of the current mode only. In mode 1 the stored 8 would not be picked up and
    // the last event would still say level 1.
    prefs.set_int(std::string(keys::kSelectMode), 0);
    l.game_object()->set_active(false);
    l.game_object()->set_active(true);
    l.GamePlay_Scene_Opened();
    // The first call ignores the newly stored 8 and says 1, the second finds mode 1's level still
    // at 0, and the third reports 8 + 1 = 9 after the listener was enabled again.
    EXPECT_THAT(run.sent_names(),
                ::testing::ElementsAre("Mode_0_Level_1_Started", "Mode_1_Level_0_Started",
                                       "Mode_0_Level_9_Started"));
}

}  // namespace
}  // namespace fl
