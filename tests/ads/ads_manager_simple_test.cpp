/*
 * Drives an AdsManager_Simple through loads, failures, shows and closes, and judges it by its
 * public fields, the ads on screen, the events it raises and the lines in the log. Tests begin
 * with open, which puts the manager in a scene of a fresh runtime and leaves it in m; only the
 * last one, which needs the SDK gone, builds its own scene. Network behaviour is fixed in
 * AdNetworkSettings before open, and whatever the manager must hold at start-up goes in through
 * the wire callback. After that a test steps the runtime and counts log lines to learn how many
 * loads succeeded or failed.
 */
#include "ads/ads_manager_simple.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene_manager.hpp"
#include "platform/ads/ad_units.hpp"
#include "platform/ads/banner_view.hpp"
#include "platform/ads/interstitial_ad.hpp"
#include "platform/ads/rewarded_ad.hpp"
#include "platform/ads_fixture.hpp"

namespace fl::testing {
namespace {

// One event call as a subscriber saw it. The thread check is stored as a result, because the
// thread can only be asked for while the callback runs.
struct Seen {
    std::string what;
    bool on_main;
};

// Adds to the SDK fixture a log recorder and an event recorder. Both are emptied by open, so a
// test that loops over cases and opens anew for each one counts only what the current case did.
class AdsManagerSimpleTest : public AdsFixture {
  protected:
    // A runtime with the SDK and a scene that holds one manager, which has had its first frame.
    void open(
        AdNetworkSettings s = {},
        std::function<void(AdsManager_Simple&)> wire = [](AdsManager_Simple&) {}) {
        make(s);
        {
            std::lock_guard lock(mutex_);
            lines_.clear();
        }
        seen.clear();
        // The sink stays with the runtime's log and writes into this fixture. It takes the lock so
        // that a line may arrive from a thread other than the one reading the counts.
        rt->log().add_sink([this](LogLevel, const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
        // wire is captured by value, here and in the step, because the scene outlives this call: a
        // test may load "Ads" again after open has returned, and the callback then runs on the new
        // copy.
        rt->scenes().register_scene("Ads", [wire](SceneBuild& b) {
            b.step([&rt = b.runtime, wire] {
                wire(*rt.create("AdsManager_Simple")->add<AdsManager_Simple>());
            });
        });
        rt->scenes().register_scene("Elsewhere", [](SceneBuild& b) {
            b.step([&rt = b.runtime] { rt.create("ElsewhereRoot"); });
        });
        // Loading comes after both scenes are registered, and the static instance is read only
        // after two frames, when the manager has had time to start and register itself.
        rt->scenes().load("Ads");
        frames(2);
        m = AdsManager_Simple::instance;
        ASSERT_NE(m, nullptr);
    }
    // Counts the lines that begin with `start`. Searching backwards from position 0 can match only
    // at the very beginning, so "Banner Loaded: " in the middle of a line adds nothing, and the
    // changing tail of a message does not matter.
    int count(const std::string& start) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& l : lines_) n += l.rfind(start, 0) == 0;
        return n;
    }
    // Steps the runtime until the interstitial and the rewarded ad are both ready; false when the
    // wait runs out. The app-open ad is not part of it and needs its own wait.
    bool both_loaded() {
        return until([&] { return m->IsInterstitialLoaded() && m->IsRewardedVideoLoaded(); });
    }
    // Subscribes a recorder that notes the name and whether it ran on the main thread.
    void record(AdEventList<std::function<void()>>& event, const std::string& name) {
        // Entries go in as the callbacks run, so the order in seen is the order of delivery, and a
        // subscriber called twice leaves two entries.
        event.subscribe([this, name] {
            seen.push_back({name, std::this_thread::get_id() == main_});
        });
    }
    std::vector<std::string> seen_names() const {
        std::vector<std::string> out;
        for (const auto& s : seen) out.push_back(s.what);
        return out;
    }

    AdsManager_Simple* m = nullptr;
    std::vector<Seen> seen;

  private:
    // Taken while the fixture is constructed, which GoogleTest does on the thread that then runs
    // the test body; that thread is what "main" means in these tests.
    std::thread::id main_ = std::this_thread::get_id();
    // Mutable so that count can lock it and still be const.
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Gives the same forced failure to the four formats listed, so that no load of theirs can succeed
// by chance during a failure test.
void fail_all(AdNetworkSettings& s, ForcedFailure f) {
    for (AdFormat format :
         {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
        s.format(format).failure = f;
}

TEST_F(AdsManagerSimpleTest, StartsWithTestUnitsAndPreloadsBothFullScreenFormats) {
    open();
    EXPECT_EQ(m->netInterstitalId, AdUnits::test_unit(AdFormat::Interstitial));
    EXPECT_EQ(m->netRewardedId, AdUnits::test_unit(AdFormat::Rewarded));
    EXPECT_EQ(m->netBannerMediumId, m->netBannerId);
    EXPECT_EQ(m->appID, AdUnits::kTestAppId);
    ASSERT_TRUE(both_loaded());
    // App-open is the third ad loaded at start-up, although it has no part in both_loaded.
    ASSERT_TRUE(until([&] { return m->IsOpenAdAvailable(); }));
    EXPECT_EQ(count("Initialized"), 1);
    EXPECT_FALSE(screen().covered()) << "preloading shows nothing";
}

// With LiveAds the ids set in wire must survive start-up instead of being replaced by test units.
// The made-up rewarded id proves it from the other side: the load fails, which a swapped-in test
// unit would not do.
TEST_F(AdsManagerSimpleTest, LiveUnitsAreKeptAsTheSceneSetThem) {
    open({}, [](AdsManager_Simple& a) {
        a.adType = AdType::LiveAds;
        a.netInterstitalId = std::string(AdUnits::kLiveInterstitial);
        a.netRewardedId = "nobody/rewarded";
    });
    EXPECT_EQ(m->netInterstitalId, AdUnits::kLiveInterstitial);
    ASSERT_TRUE(until([&] { return m->IsInterstitialLoaded(); }));
    ASSERT_TRUE(until([&] { return count("Rewarded Failed To Load ") == 1; }));
    EXPECT_TRUE(m->appID.empty());
}

// Whatever makes loads fail, the interstitial gets three more tries per run and then waits
// for a show request; rewarded and app-open loads are never tried again.
TEST_F(AdsManagerSimpleTest, InterstitialRetriesEndAfterThreeWhateverTheFailure) {
    struct Case {
        // Each case changes the settings through knobs, except the offline one, which leaves them
        // alone and cuts the connection while the scene is being built.
        const char* name;
        std::function<void(AdNetworkSettings&)> knobs;
        bool offline;
    };
    const std::vector<Case> cases = {
        {"no fill",
         [](auto& s) {
             s.format(AdFormat::Interstitial).fill_rate = 0;
             s.format(AdFormat::Rewarded).fill_rate = 0;
             s.format(AdFormat::AppOpen).fill_rate = 0;
         },
         false},
        {"forced no fill", [](auto& s) { fail_all(s, ForcedFailure::NoFill); }, false},
        {"network error", [](auto& s) { fail_all(s, ForcedFailure::NetworkError); }, false},
        {"time-out", [](auto& s) { fail_all(s, ForcedFailure::TimedOut); }, false},
        {"slower than the time-out",
         [](auto& s) {
             // An answer would take 4 seconds but the load gives up after 2, so each one ends as a
             // time-out without any failure being forced.
             s.latency_min = s.latency_max = 4;
             s.timeout = 2;
         },
         false},
        {"offline", [](auto&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetworkSettings s;
        c.knobs(s);
        // Offline from before the manager's first frame.
        open(s, [&](AdsManager_Simple&) {
            if (c.offline) rt->app().set_internet_reachable(false);
        });
        // Four failures are the first load plus three retries. The 30 seconds that follow are
        // there to catch a fifth: a count checked at once could not tell a spent budget from a
        // retry still to come.
        ASSERT_TRUE(until([&] { return count("Interstitial Failed to load: ") == 4; }, 120));
        seconds(30);
        EXPECT_EQ(count("Interstitial Failed to load: "), 4) << "one load and three retries";
        EXPECT_EQ(m->interRecheckCounter, 3);
        EXPECT_FALSE(m->IsInterstitialLoaded());
        EXPECT_EQ(count("Rewarded Failed To Load "), 1);
        EXPECT_EQ(count("Failed to load the ad. (reason: "), 1);
        EXPECT_FALSE(m->IsOpenAdAvailable());

        // A show request with nothing loaded is one more load, and the budget is spent.
        m->ShowInterstitialAds();
        // The request adds exactly one failure, from 4 to 5, and the counter stays at 3: a load
        // asked for by hand does not renew the retries.
        seconds(30);
        EXPECT_EQ(count("Interstitial Failed to load: "), 5);
        EXPECT_EQ(m->interRecheckCounter, 3);
        EXPECT_FALSE(screen().covered());
    }
}

// Traced for the first round: the big banner fails (1 failure), the counter goes to 1, and the
// retry asks for the standard banner, which loads (1 success). After three rounds there are 3
// failures, 3 successes and a counter of 3.
TEST_F(AdsManagerSimpleTest, BannerRetriesShareOneBudgetAndAlwaysRetryTheStandardBanner) {
    open();
    m->netBannerMediumId = "nobody/big-banner";  // the big banner can never load
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        m->RequestAndShowNetBigBanner();
        ASSERT_TRUE(until([&] { return count("Banner Loaded: ") == i; }));
        EXPECT_EQ(count("Banner Failed to load: "), i);
        EXPECT_EQ(m->bannerRecheckCounter, i);
        ASSERT_NE(m->netBannerView, nullptr);
        EXPECT_EQ(m->netBannerView->size(), AdSize::banner()) << "the retry is a standard banner";
        EXPECT_EQ(m->netBannerView->position(), m->bannerPosition);
    }
    EXPECT_EQ(screen().banners_on_screen(), 1) << "a replaced view leaves the screen";

    // Three successes gave nothing back: the fourth failure is only written down.
    m->RequestAndShowNetBigBanner();
    seconds(5);
    EXPECT_EQ(count("Banner Failed to load: "), 4);
    EXPECT_EQ(count("Banner Loaded: "), 3);
    EXPECT_EQ(m->bannerRecheckCounter, 3);
    // Now the standard banner cannot load either. Its failure is the fifth and brings no retry,
    // which shows that the tries used up by the big banner are gone for this one too.
    m->netBannerId = "nobody/banner";
    m->RequestAndShowNetBanner();
    seconds(5);
    EXPECT_EQ(count("Banner Failed to load: "), 5);
    EXPECT_EQ(count("Banner Loaded: "), 3);

    // Both hides are needed, as the standard and the big banner are held in separate views.
    m->HideNetBanner();
    m->HideNetBigBanner();
    frames(2);
    EXPECT_EQ(screen().banners_on_screen(), 0);
}

// Here the big banner's own id works, so no retry steps in and the view keeps the medium rectangle
// size and BigBannerPosition. In the retry test the replacement used bannerPosition instead.
TEST_F(AdsManagerSimpleTest, BigBannerShowsAtItsOwnPlaceAndHides) {
    open();
    m->BigBannerPosition = AdPosition::BottomRight;
    m->RequestAndShowNetBigBanner();
    ASSERT_TRUE(until([&] { return screen().banners_on_screen() == 1; }));
    EXPECT_EQ(m->netBannerViewBig->size(), AdSize::medium_rectangle());
    EXPECT_EQ(m->netBannerViewBig->position(), AdPosition::BottomRight);
    m->HideNetBigBanner();
    frames(1);
    EXPECT_EQ(screen().banners_on_screen(), 0);
}

// A Secondary manager loads like a Primary one, but its show requests neither show nor load.
TEST_F(AdsManagerSimpleTest, OnlyAPrimaryManagerShows) {
    struct Case {
        AdPriority priority;
        bool rewarded;
        bool loaded;  // whether the preload succeeded
    };
    // A Primary manager with a failed preload is not listed, since the show request would then
    // start a load; the interstitial retry test covers that.
    const std::vector<Case> cases = {
        {AdPriority::Secondary, false, true},  {AdPriority::Secondary, true, true},
        {AdPriority::Secondary, false, false}, {AdPriority::Secondary, true, false},
        {AdPriority::Primary, false, true},    {AdPriority::Primary, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.priority == AdPriority::Primary ? "Primary " : "Secondary ") +
                     (c.rewarded ? "rewarded" : "interstitial") +
                     (c.loaded ? ", loaded" : ", failed"));
        AdNetworkSettings s;
        if (!c.loaded) fail_all(s, ForcedFailure::NoFill);
        open(s, [&](AdsManager_Simple& a) { a.adPriority = c.priority; });
        // In the failed cases the wait runs to the fourth failure so that the interstitial's
        // retries are used up. With one still pending, the ad object or the failure count could
        // change without the show request having caused it.
        if (c.loaded)
            ASSERT_TRUE(both_loaded());
        else
            ASSERT_TRUE(until([&] { return count("Interstitial Failed to load: ") == 4; }));
        seconds(1);
        // The two ad types are compared through their common base, and only by address: the same
        // address after the request means that the manager still holds the same ad.
        const FullScreenAd* before =
            c.rewarded ? static_cast<const FullScreenAd*>(m->netRewardBasedVideo.get())
                       : m->netInterstitial.get();
        const int failures =
            count("Interstitial Failed to load: ") + count("Rewarded Failed To Load ");
        if (c.rewarded)
            m->ShowRewardedVideo();
        else
            m->ShowInterstitialAds();
        seconds(1);
        const FullScreenAd* after =
            c.rewarded ? static_cast<const FullScreenAd*>(m->netRewardBasedVideo.get())
                       : m->netInterstitial.get();
        if (c.priority == AdPriority::Secondary) {
            EXPECT_FALSE(screen().covered());
            EXPECT_EQ(after, before) << "no new load";
            EXPECT_EQ(count("Interstitial Failed to load: ") + count("Rewarded Failed To Load "),
                      failures);
            // The ad must also keep its state: a refused show leaves a loaded ad loaded, ready for
            // later.
            EXPECT_EQ(c.rewarded ? m->IsRewardedVideoLoaded() : m->IsInterstitialLoaded(),
                      c.loaded);
        } else {
            EXPECT_EQ(screen().full_screen_format(),
                      c.rewarded ? AdFormat::Rewarded : AdFormat::Interstitial);
        }
    }
}

// The reward reaches every subscriber once, in order, on the main thread, whichever of reward
// and close the SDK reports first; the ad stays on screen until the player closes it, and the
// next rewarded ad loads.
TEST_F(AdsManagerSimpleTest, RewardedCompletedReachesSubscribersOnTheMainThread) {
    for (RewardOrder order : {RewardOrder::RewardThenClose, RewardOrder::CloseThenReward}) {
        SCOPED_TRACE(order == RewardOrder::RewardThenClose ? "reward then close"
                                                           : "close then reward");
        seen.clear();
        AdNetworkSettings s;
        s.reward_order = order;
        open(s);
        record(m->onRewardedVideoCompleteEvent, "first");
        record(m->onRewardedVideoCompleteEvent, "second");
        // This one is subscribed and removed again before the show. If unsubscribing failed,
        // "gone" would turn up in seen and break the exact comparison of names below.
        auto gone = m->onRewardedVideoCompleteEvent.subscribe([this] {
            seen.push_back({"gone", true});
        });
        m->onRewardedVideoCompleteEvent.unsubscribe(gone);
        ASSERT_TRUE(both_loaded());
        const FullScreenAd* shown = m->netRewardBasedVideo.get();
        m->ShowRewardedVideo();
        // One second past the ad's full length, so the reward is earned before the player closes
        // it.
        seconds(s.rewarded_duration + 1);
        EXPECT_EQ(screen().full_screen_format(), AdFormat::Rewarded)
            << "still up until the player closes it";
        tap("AdClose");
        frames(3);
        EXPECT_FALSE(screen().covered());
        // Comparing the whole list checks three things together: nobody is missed, nobody is
        // called twice, and the order is that of subscribing.
        ASSERT_EQ(seen_names(), (std::vector<std::string>{"first", "second"}));
        for (const Seen& e : seen) EXPECT_TRUE(e.on_main) << e.what;
        EXPECT_EQ(count("HandleRewardedAdClosed event closed "), 1);
        EXPECT_EQ(count("HandleNetEarnedReward event received"), 1);
        EXPECT_NE(m->netRewardBasedVideo.get(), shown) << "a successor is requested";
        EXPECT_TRUE(until([&] { return m->IsRewardedVideoLoaded(); }));
    }
}

TEST_F(AdsManagerSimpleTest, ARewardedAdClosedEarlyPaysNothingAndLoadsNoSuccessor) {
    open();
    record(m->onRewardedVideoCompleteEvent, "paid");
    ASSERT_TRUE(both_loaded());
    const FullScreenAd* shown = m->netRewardBasedVideo.get();
    m->ShowRewardedVideo();
    ASSERT_TRUE(until([&] { return screen().element("AdClose") != nullptr; }));
    // The close button is already there, but two seconds are too few to earn the reward. The 12
    // seconds after the tap give a late payment or an unwanted reload time to show itself.
    seconds(2);
    tap("AdClose");
    seconds(12);
    EXPECT_TRUE(seen.empty());
    // The manager still holds the closed ad, which is spent and so not loaded. Compared with the
    // fully watched ad above, this shows that the successor comes with the reward and not with the
    // close.
    EXPECT_EQ(m->netRewardBasedVideo.get(), shown);
    EXPECT_FALSE(m->IsRewardedVideoLoaded());
    // The next press only starts a load; nothing comes on screen by itself afterwards.
    m->ShowRewardedVideo();
    EXPECT_NE(m->netRewardBasedVideo.get(), shown);
    ASSERT_TRUE(until([&] { return m->IsRewardedVideoLoaded(); }));
    seconds(2);
    EXPECT_FALSE(screen().covered());
}

// A rewarded ad on screen that a new request replaces still pays and closes.
TEST_F(AdsManagerSimpleTest, ARewardedAdReplacedOnScreenStillPaysAndCloses) {
    open();
    record(m->onRewardedVideoCompleteEvent, "paid");
    ASSERT_TRUE(both_loaded());
    m->ShowRewardedVideo();
    ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::Rewarded; }));
    // This query has a side effect: finding no ad ready, it requests one, and the manager's
    // pointer moves on while the old ad is still on screen. The old ad's events must reach the
    // subscribers all the same.
    EXPECT_FALSE(m->IsRewardedVideoAvailable()) << "the shown ad is spent: a new one loads";
    seconds(11);
    EXPECT_EQ(screen().full_screen_format(), AdFormat::Rewarded);
    tap("AdClose");
    frames(3);
    EXPECT_EQ(seen_names(), std::vector<std::string>{"paid"});
    EXPECT_EQ(count("HandleRewardedAdClosed event closed "), 1);
}

// Unlike a rewarded ad, an interstitial needs nothing but the close to raise its event and have a
// successor requested.
TEST_F(AdsManagerSimpleTest, InterstitialClosedReachesSubscribersOnTheMainThreadAndReloads) {
    open();
    record(m->onInterstitialClosedEvent, "closed");
    ASSERT_TRUE(both_loaded());
    const FullScreenAd* shown = m->netInterstitial.get();
    m->ShowInterstitialAds();
    ASSERT_TRUE(until([&] { return screen().element("AdClose") != nullptr; }));
    EXPECT_TRUE(seen.empty()) << "nothing before the close";
    tap("AdClose");
    frames(3);
    ASSERT_EQ(seen_names(), std::vector<std::string>{"closed"});
    EXPECT_TRUE(seen[0].on_main);
    EXPECT_EQ(count("Interstitial Closed event received."), 1);
    EXPECT_NE(m->netInterstitial.get(), shown);
    EXPECT_TRUE(until([&] { return m->IsInterstitialLoaded(); }));
    // A second show of the same manager: the fresh one.
    m->ShowNetInterstitial();
    EXPECT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::Interstitial; }));
}

TEST_F(AdsManagerSimpleTest, TheAppOpenAdShowsWhenHeldAndNotBefore) {
    AdNetworkSettings s;
    // Two seconds of latency against the two frames run by open make sure that the first request
    // comes before the ad has loaded.
    s.latency_min = s.latency_max = 2;
    open(s);
    m->ShowAdIfAvailable();
    ASSERT_TRUE(until([&] { return m->IsOpenAdAvailable(); }));
    frames(2);
    EXPECT_FALSE(screen().covered()) << "not shown later by itself";
    m->ShowAdIfAvailable();
    frames(2);
    EXPECT_EQ(screen().full_screen_format(), AdFormat::AppOpen);
}

TEST_F(AdsManagerSimpleTest, OneManagerLivesAcrossScenesAndLaterCopiesGo) {
    open();
    AdsManager_Simple* first = m;
    rt->scenes().load("Ads");  // a second visit brings a second copy
    frames(3);
    // The survivor must be the first manager and not merely a single one: other code may hold a
    // pointer to it, as this test does.
    EXPECT_EQ(AdsManager_Simple::instance, first);
    EXPECT_EQ(rt->find_components<AdsManager_Simple>().size(), 1u);
    // This scene creates no manager of its own, so the one found afterwards can only have been
    // carried over from "Ads".
    rt->scenes().load("Elsewhere");
    frames(2);
    EXPECT_EQ(AdsManager_Simple::Instance(*rt), first);
    EXPECT_TRUE(first->object().survives_loads());

    // With nothing registered, the property finds the live one and keeps it.
    AdsManager_Simple::instance = nullptr;
    EXPECT_EQ(AdsManager_Simple::Instance(*rt), first);
}

TEST_F(AdsManagerSimpleTest, WithoutAnSdkNothingHappens) {
    // The SDK goes before the scene loads, so the manager starts without it. As open is not used
    // here, m stays null and the manager is read from the static instance.
    ads.reset();
    rt->scenes().register_scene("Bare", [](SceneBuild& b) {
        b.step([&rt = b.runtime] { rt.create("M")->add<AdsManager_Simple>(); });
    });
    rt->scenes().load("Bare");
    frames(2);
    AdsManager_Simple* bare = AdsManager_Simple::instance;
    ASSERT_NE(bare, nullptr);
    // These three requests have no check of their own; the test asks that they return without an
    // SDK behind them, and that the queries after them answer false.
    bare->ShowInterstitialAds();
    bare->ShowRewardedVideo();
    bare->RequestAndShowNetBanner();
    EXPECT_FALSE(bare->IsInterstitialLoaded());
    EXPECT_FALSE(bare->IsRewardedVideoAvailable());
}

}  // namespace
}  // namespace fl::testing
