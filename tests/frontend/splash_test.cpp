/*
 * Drives the splash and consent screens through a headless menu and checks which panels show and
 * when the main menu loads. Tests open a scene by name, press buttons by handler name, step
 * simulated time and read back active objects, stored preferences and the scene manager. The
 * "GameStarter" preference links the cases, so a test that needs it set writes it before open().
 */
#include <gtest/gtest.h>

#include "engine/slider.hpp"
#include "frontend/loading.hpp"
#include "frontend/menu_fixture.hpp"
#include "frontend/splash.hpp"

namespace fl::testing {
namespace {

class SplashTest : public MenuFixture {
  protected:
    Splash& splash() { return *rt->find_component<Splash>(true); }
    bool shown(const char* name) { return object(name)->active_self(); }
};

TEST_F(SplashTest, FirstRunWaitsOnThePrivacyPanel) {
    open("Splash");
    EXPECT_TRUE(shown("PrivacypolicyBg"));
    EXPECT_FALSE(shown("SplashBg"));
    // Ten seconds outlasts the delay of about two seconds that follows acceptance, so a load
    // started without consent would show here.
    seconds(10);
    EXPECT_EQ(rt->scenes().active_name(), "Splash");
    EXPECT_FALSE(rt->scenes().load_pending());
    EXPECT_TRUE(can_press("LoadScene"));
}

TEST_F(SplashTest, AcceptingStoresTheConsentThenLoadsTheMenuBehindTheBar) {
    open("Splash");
    ASSERT_TRUE(press("LoadScene"));
    EXPECT_EQ(prefs().get_string("GameStarter"), "true");
    EXPECT_FALSE(shown("PrivacypolicyBg"));
    EXPECT_TRUE(shown("SplashBg"));
    // At 1.9 seconds no load may be pending yet, which leaves room to attach the slider callback
    // before the load moves the bar.
    seconds(1.9);
    EXPECT_FALSE(rt->scenes().load_pending());
    // The bar follows the load and jumps to 1 when it reaches 0.9; the scene switches in
    // that same frame.
    std::vector<std::pair<float, std::uint64_t>> bar;
    splash().slider->on_value_changed = [&](float v) {
        bar.emplace_back(v, rt->time().frame_count);
    };
    std::uint64_t switched = 0;
    // The cap of 120 frames turns a load that never finishes into failed checks instead of a hang.
    for (int i = 0; i < 120 && rt->scenes().active_name() == "Splash"; ++i) {
        frames(1);
        switched = rt->time().frame_count;
    }
    // Stops the test before bar.size() - 2 could wrap below zero.
    ASSERT_GE(bar.size(), 3u);
    for (std::size_t i = 1; i < bar.size(); ++i) EXPECT_GE(bar[i].first, bar[i - 1].first);
    EXPECT_FLOAT_EQ(bar[bar.size() - 2].first, 0.9f);
    EXPECT_FLOAT_EQ(bar.back().first, 1.0f);
    EXPECT_EQ(bar.back().second, switched);
    EXPECT_EQ(rt->scenes().active_name(), "mainmenu");
}

TEST_F(SplashTest, OnlyTheExactAcceptanceSkipsThePrivacyPanel) {
    const struct {
        const char* stored;
        bool skipped;
    } cases[] = {{"true", true}, {"True", false}, {"yes", false}, {"", false}, {"true ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().set_string("GameStarter", c.stored);
        open("Splash");
        EXPECT_EQ(shown("PrivacypolicyBg"), !c.skipped);
        EXPECT_EQ(shown("SplashBg"), c.skipped);
    }
}

TEST_F(SplashTest, ALaterRunLoadsEvenWhenReachedWhilePaused) {
    prefs().set_string("GameStarter", "true");
    rt->set_time_scale(0);
    open("Splash");
    EXPECT_FLOAT_EQ(rt->time().time_scale, 1);
    seconds(4);
    EXPECT_EQ(rt->scenes().active_name(), "mainmenu");
}

TEST_F(SplashTest, QuitEndsTheRunAndLeavesNoConsent) {
    open("Splash");
    ASSERT_TRUE(press("GameQuit"));
    frames(1);
    EXPECT_TRUE(rt->quitting());
    EXPECT_FALSE(prefs().has_key("GameStarter"));
}

TEST_F(SplashTest, ConsentScreenOffersPrivacyAfterThreeSecondsAndAcceptOpensTheMenu) {
    prefs().set_string("GameStarter", "true");  // the consent screen asks on every visit
    open("Consent");
    EXPECT_TRUE(shown("loadingpanel"));
    EXPECT_FALSE(shown("privacypanel"));
    seconds(2.9);
    EXPECT_FALSE(shown("privacypanel"));
    // 2.9 + 0.2 = 3.1 seconds, so the two checks bracket the three-second switch.
    seconds(0.2);
    EXPECT_TRUE(shown("privacypanel"));
    EXPECT_FALSE(shown("loadingpanel"));
    ASSERT_TRUE(press("accept"));
    frames(1);
    EXPECT_EQ(rt->scenes().active_name(), "mainmenu");
}

}  // namespace
}  // namespace fl::testing
