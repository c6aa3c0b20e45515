/*
 * Presses reward buttons in a level or a menu, lets the rewarded video play or fail, and compares
 * the stored cash and level number with what the pressed offer should pay. Each case calls start
 * again to set the network settings and the starting level, then creates the object that owns the
 * button and the offers shown around it. Offers must be switched on before the press, and
 * simulated time has to run afterwards, because the payment arrives only once the video has ended
 * and closed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ads/show_rewarded_ad.hpp"
#include "ads_manager_fixture.hpp"
#include "engine/log.hpp"
#include "engine/scene_manager.hpp"
#include "frontend/mainmenu.hpp"
#include "level/game_manager.hpp"

namespace fl {
namespace {

class RewardDispatchTest : public testing::AdsManagerFixture {
  protected:
    static AdNetworkSettings short_videos() {
        AdNetworkSettings s = quick();
        s.rewarded_duration = 1;
        return s;
    }
    void SetUp() override { start(short_videos()); }
    void start(AdNetworkSettings s) {
        make(s);
        // A level reloads itself or goes to the menu when skipped.
        rt->scenes().register_scene("mainmenu", [](SceneBuild&) {});
        rt->scenes().register_scene("Gameplay", [](SceneBuild&) {});
        // Level 4 is the baseline: a paid skip leaves 5, and the test without a payment expects
        // exactly 4.
        rt->prefs().set_int("levelNumber", 4);
        seconds(1);
    }
    GameManager* level() {
        GameObject* o = rt->create("GameManager");
        o->dont_destroy_on_load();  // the empty scenes must not take it away
        auto* gm = o->add<GameManager>();
        frames(1);
        return gm;
    }
    mainmenu* menu() {
        GameObject* o = rt->create("MainMenu");
        o->dont_destroy_on_load();
        auto* m = o->add<mainmenu>();
        // The frames come before the check below so that the app-open ad can appear; left open, it
        // would be the full-screen ad instead of the rewarded one.
        frames(3);
        // The menu opens with the app-open ad over it.
        if (full_screen()) close_ad();
        return m;
    }
    ShowRewardedAd* offer(const std::string& type) {
        GameObject* o = rt->create("Offer " + type);
        // The object is off while the component is added, so RewardType is already set when the
        // caller first switches the offer on.
        o->set_active(false);
        auto* a = o->add<ShowRewardedAd>();
        a->RewardType = type;
        return a;
    }
    // Plays the rewarded video to its end and closes it, as a player would.
    void watch() {
        // A failed ASSERT returns from this helper only; the calling test carries on and reports
        // its own mismatches as well.
        ASSERT_TRUE(until([&] { return full_screen() == AdFormat::Rewarded; }, 10));
        // With a one-second video this waits 1.2 s, so the close comes after the end and counts as
        // watched. The three seconds after it leave time for the reward and any scene load.
        seconds(ads->settings().rewarded_duration + 0.2);
        close_ad();
        seconds(3);
    }
    int level_number() { return rt->prefs().get_int("levelNumber"); }
};

// The player is paid the reward of the offer they pressed, once, whatever panels open or
// close around it.
TEST_F(RewardDispatchTest, TheOfferPressedIsPaidOnce) {
    struct Case {
        const char* name;
        // Panels opened and closed before the press: +type opens, -type closes.
        std::vector<std::string> before;
        const char* press;               // "DoubleReward", "skiplevel" or a type given to ShowAd
        std::vector<std::string> after;  // while the video plays
        int cash;
        int levels;
    };
    // Rows that expect 0 and 0 still go through watch, so a video must play there and pay nothing.
    // "rwrd500" shows that the type is matched by exact case, and "Rwrd1000" that the level's
    // button does not pay the menu's reward.
    const std::vector<Case> cases{
        {"double reward", {"+Rwrd500"}, "DoubleReward", {}, 500, 0},
        {"skip", {"+SkipLVL"}, "skiplevel", {}, 0, 1},
        {"pause opened and closed over the completion panel",
         {"+Rwrd500", "+SkipLVL", "-SkipLVL"},
         "DoubleReward",
         {},
         500,
         0},
        {"pause opened while the double reward plays",
         {"+Rwrd500"},
         "DoubleReward",
         {"+SkipLVL"},
         500,
         0},
        {"the button's own offer", {"+Rwrd500", "+SkipLVL"}, "Rwrd500", {}, 500, 0},
        {"letter case", {"+rwrd500"}, "DoubleReward", {}, 0, 0},
        {"no offer on screen", {}, "DoubleReward", {}, 0, 0},
        {"a menu reward in the level", {"+Rwrd1000"}, "DoubleReward", {}, 0, 0},
    };
    for (const Case& c : cases) {
        start(short_videos());
        // The payment writes the store and loads scenes: it must happen on the main thread.
        // The level's missing cash text says where it ran.
        std::vector<std::string> off_main;
        rt->log().add_sink([&, log = &rt->log()](LogLevel, const std::string& line) {
            if (!log->on_main_thread()) off_main.push_back(line);
        });
        GameManager* gm = level();
        std::map<std::string, ShowRewardedAd*> offers;
        auto apply = [&](const std::vector<std::string>& steps) {
            for (const std::string& s : steps) {
                // "+SkipLVL" splits into the sign and the type "SkipLVL". The first mention
                // creates the offer and later ones reuse it, so "-SkipLVL" closes the same object
                // that "+SkipLVL" opened.
                const std::string type = s.substr(1);
                if (!offers.count(type)) offers[type] = offer(type);
                offers[type]->object().set_active(s[0] == '+');
            }
        };
        apply(c.before);
        // Read after the panels have moved and just before the press, so the differences below
        // hold only what this press paid.
        const int cash0 = cash(), level0 = level_number();
        const std::string press = c.press;
        // Any other press goes straight to the offer of that type; at() throws if the case did not
        // open it in its before steps.
        if (press == "DoubleReward")
            gm->DoubleReward();
        else if (press == "skiplevel")
            gm->skiplevel();
        else
            offers.at(press)->ShowAd(press);
        // No frame runs between the press and these steps, so the panels have already changed when
        // watch begins to wait.
        apply(c.after);
        watch();
        EXPECT_EQ(cash() - cash0, c.cash) << c.name;
        EXPECT_EQ(level_number() - level0, c.levels) << c.name;
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(off_main.empty()) << c.name << ": " << off_main.front();
        // The manager survives scene loads, so it has to be removed by hand.
        rt->destroy(&gm->object());
        for (auto& [t, o] : offers) rt->destroy(&o->object());
        frames(1);
    }
}

// The network may report the reward before or after the close; both orders must pay 1000 for a
// watched video and nothing for one closed early.
TEST_F(RewardDispatchTest, ThePaymentWaitsForTheVideoNotForItsOrder) {
    struct Case {
        RewardOrder order;
        bool close_early;
        int cash;
    };
    for (const Case& c : std::vector<Case>{{RewardOrder::RewardThenClose, false, 1000},
                                           {RewardOrder::CloseThenReward, false, 1000},
                                           {RewardOrder::RewardThenClose, true, 0},
                                           {RewardOrder::CloseThenReward, true, 0}}) {
        AdNetworkSettings s = short_videos();
        s.reward_order = c.order;
        start(s);
        mainmenu* m = menu();
        ShowRewardedAd* o = offer("Rwrd1000");
        o->object().set_active(true);
        m->DoubleReward();
        if (c.close_early) {
            ASSERT_TRUE(until([&] { return full_screen() == AdFormat::Rewarded; }, 10));
            // 0.3 s into a one-second video, before the reward is earned.
            seconds(0.3);
            close_ad();
            seconds(3);
        } else {
            watch();
        }
        // This compares the whole balance, not a difference, so each case relies on start leaving
        // the cash at 0.
        EXPECT_EQ(cash(), c.cash) << (c.close_early ? "closed early" : "watched");
        EXPECT_FALSE(overlay());
        rt->destroy(&m->object());
        frames(1);
    }
}

TEST_F(RewardDispatchTest, NothingIsPaidWithoutAFilledAdOrAConnection) {
    for (int variant = 0; variant < 2; ++variant) {
        AdNetworkSettings s = short_videos();
        // Variant 0 makes the rewarded request time out; variant 1 keeps the network normal and
        // cuts the connection only after start has run its second online.
        if (variant == 0) s.format(AdFormat::Rewarded).failure = ForcedFailure::TimedOut;
        start(s);
        if (variant == 1) rt->app().set_internet_reachable(false);
        GameManager* gm = level();
        offer("SkipLVL")->object().set_active(true);
        gm->skiplevel();
        // Offline, the press must not even raise the overlay. After a timeout it may show for a
        // while, so that variant is checked only once the 12 seconds are over.
        if (variant == 1) {
            EXPECT_FALSE(overlay());
        }
        seconds(12);
        EXPECT_FALSE(full_screen());
        EXPECT_FALSE(overlay());
        EXPECT_EQ(level_number(), 4) << (variant == 0 ? "timed out" : "offline");
        rt->destroy(&gm->object());
        frames(1);
    }
}

}  // namespace
}  // namespace fl
