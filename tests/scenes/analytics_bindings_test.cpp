// The moments the story's bot never meets, as the scenes bind them: the pause panel and
// leaving a level from it, the menu's exit panel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "analytics/analytics_service.hpp"
#include "frontend/menu_fixture.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "scenes/gameplay_fixture.hpp"

namespace fl {
namespace {

using ::testing::ElementsAre;

struct Seen {
    // The runtime outlives the test body: its teardown must not report to a gone Seen.
    ~Seen() {
        if (AnalyticsService::Instance && AnalyticsService::Instance->sdk())
            AnalyticsService::Instance->sdk()->set_observer(nullptr);
    }
    std::vector<std::string> names;
    std::vector<nlohmann::json> contexts;
    void watch() {
        ASSERT_NE(AnalyticsService::Instance, nullptr);
        ASSERT_TRUE(AnalyticsService::Instance->InitSuccessful);
        AnalyticsService::Instance->sdk()->set_observer([this](const EventRecord& e) {
            names.push_back(e.event);
            contexts.push_back(nlohmann::json::parse(e.context));
        });
    }
};

using AnalyticsInGameplay = test::GameplayScene;

TEST_F(AnalyticsInGameplay, PausePanelAndLeavingTheLevelFromIt) {
    start(3);
    // A run that starts in the level makes its service on demand: the level's start came
    // before it had initialised and is not reported.
    t.frames(1);
    Seen seen;
    seen.watch();
    ASSERT_TRUE(press(t->find("drvcanvas1"), "pause"));
    ASSERT_TRUE(press(gm().pauseMenu, "resume"));
    ASSERT_TRUE(press(t->find("drvcanvas1"), "pause"));
    ASSERT_TRUE(press(gm().pauseMenu, "home"));
    t.frames(2);
    EXPECT_THAT(seen.names, ElementsAre("Mode_0_Level_1_Paused", "Mode_0_Level_1_Paused_Closed",
                                        "Mode_0_Level_1_Paused", "Mode_0_Level_1_Paused_Closed",
                                        "Mode_0_Level_:1_closed"));
    for (auto& c : seen.contexts) {
        EXPECT_EQ(c["scene"], "Gameplay");
        EXPECT_EQ(c["levelNumber"], 3);
    }
}

struct AnalyticsInMenu : testing::MenuFixture {
    // The event log's messages, without their time stamps.
    std::vector<std::string> read_event_log() const {
        std::vector<std::string> out;
        std::ifstream in(dir_ / "EventLog.txt");
        for (std::string l; std::getline(in, l);)
            if (auto at = l.find(" - "); at != std::string::npos) out.push_back(l.substr(at + 3));
        return out;
    }
};

TEST_F(AnalyticsInMenu, ExitPanelOpensAndCloses) {
    open("mainmenu");
    Seen seen;
    seen.watch();
    press("exit");
    press("no");
    EXPECT_THAT(seen.names, ElementsAre("MainMenu_Screen_Closed", "MainMenu_Exit_Panel_Opened",
                                        "MainMenu_Screen_Opened", "MainMenu_Exit_Panel_Closed"));
}

// First run: the splash holds the service, which has answered by the time the consent
// panel shows; declining is the quit button.
TEST_F(AnalyticsInMenu, SplashConsentPanelAndItsQuitButton) {
    open("Splash");
    ASSERT_NE(AnalyticsService::Instance, nullptr);
    std::vector<std::string> names;
    AnalyticsService::Instance->sdk()->set_observer(
        [&names](const EventRecord& e) { names.push_back(e.event); });
    press("GameQuit");
    frames(1);
    AnalyticsService::Instance->sdk()->set_observer(nullptr);
    EXPECT_THAT(names, ElementsAre("UserConsent_Panel_No_BtnClick"));
    const auto log = read_event_log();
    EXPECT_THAT(log, ::testing::Contains("UserConsent_Panel_Opened"));
}

// The other consent screen: its panel shows after the loading panel, accepting opens the
// menu.
TEST_F(AnalyticsInMenu, ConsentScreenPanelAndAccept) {
    AnalyticsService::shared(*rt);
    frames(1);
    open("Consent");
    Seen seen;
    seen.watch();
    seconds(3.5);
    press("accept");
    frames(2);
    EXPECT_THAT(seen.names,
                ElementsAre("UserConsent_Panel_Opened", "UserConsent_Panel_Yes_BtnClick",
                            "UserConsent_Panel_Closed", "MainMenu_Screen_Opened"));
}

}  // namespace
}  // namespace fl
