#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/pref_manager.hpp"
#include "ads_manager_fixture.hpp"
#include "engine/input.hpp"
#include "platform/ads/ad_position.hpp"
#include "platform/ads/ad_size.hpp"
#include "platform/ads/interstitial_ad.hpp"
#include "platform/ads/rewarded_ad.hpp"

namespace fl {
namespace {

using testing::AdsManagerFixture;

class AdsManagerTest : public AdsManagerFixture {};

// The memory floor and the connection decide together whether any ad is asked for.
TEST_F(AdsManagerTest, BannerAtStartUpNeedsTheMemoryFloorAndAConnection) {
    struct Case {
        int memory_mb;
        bool online;
        bool banner;
    };
    for (const Case& c : std::vector<Case>{
             {1023, true, false}, {1024, true, true}, {4096, false, false}, {1024, false, false}}) {
        make(quick(), c.memory_mb, c.online);
        seconds(1);
        EXPECT_EQ(manager->bannerView != nullptr, c.banner) << c.memory_mb << " MB";
        EXPECT_EQ(screen().banners_on_screen(), c.banner ? 1 : 0) << c.memory_mb << " MB";
        // The overlay is built only when the start-up found a connection.
        EXPECT_EQ(manager->LoadingCanvas != nullptr, c.banner) << c.memory_mb << " MB";
    }
}

TEST_F(AdsManagerTest, RemovedAdsStillStartUpAndLoadTheAppOpenAd) {
    make(quick(), 4096, true, /*remove_ads=*/true);
    seconds(4);
    EXPECT_EQ(manager->bannerView, nullptr);
    EXPECT_EQ(manager->bannerViewMediumRectangle, nullptr);
    EXPECT_NE(manager->LoadingCanvas, nullptr);
    EXPECT_TRUE(manager->IsOpenAdAvailable());
    EXPECT_EQ(rt->app().sleep_timeout, -1);
}

TEST_F(AdsManagerTest, BannerNamesStandForTheirSizeAndPlace) {
    struct Case {
        const char* name;
        AdSize size;
        AdPosition position;
    };
    const AdSize adaptive = AdSize::anchored_adaptive_landscape(AdSize::kFullWidth);
    const std::vector<Case> cases{
        {"TopSmartBanner", AdSize::smart_banner(), AdPosition::Top},
        {"BottomSmartBanner", AdSize::smart_banner(), AdPosition::Bottom},
        {"TopCenter", AdSize::banner(), AdPosition::Top},
        {"TopRight", AdSize::banner(), AdPosition::TopRight},
        {"TopLeft", AdSize::banner(), AdPosition::TopLeft},
        {"BottomCenter", AdSize::banner(), AdPosition::Bottom},
        {"BottomRight", AdSize::banner(), AdPosition::BottomRight},
        {"BottomLeft", AdSize::banner(), AdPosition::BottomLeft},
        {"AdaptiveTop", adaptive, AdPosition::Top},
        {"AdaptiveBottom", adaptive, AdPosition::BottomLeft},
    };
    for (const Case& c : cases) {
        manager->DestroyBannerAd();
        manager->ShowBannerads(c.name);
        ASSERT_NE(manager->bannerView, nullptr) << c.name;
        EXPECT_EQ(manager->bannerView->size(), c.size) << c.name;
        EXPECT_EQ(manager->bannerView->position(), c.position) << c.name;
    }
    for (const char* other : {"adaptivebottom", "TOPCENTER", "Center", ""}) {
        manager->DestroyBannerAd();
        manager->ShowBannerads(other);
        EXPECT_EQ(manager->bannerView, nullptr) << "'" << other << "'";
    }
}

TEST_F(AdsManagerTest, OnlyOneBannerViewEverExists) {
    seconds(1);
    manager->ShowBannerads("BottomRight");
    manager->ShowBannerads("TopLeft");
    seconds(1);
    EXPECT_EQ(screen().banners_on_screen(), 1);
    EXPECT_EQ(manager->bannerView->position(), AdPosition::TopLeft);
}

TEST_F(AdsManagerTest, MediumRectangleShowsOnlyOnceLoadedAndPreloadsAfterHiding) {
    // The first preload comes 3 game seconds after start-up.
    seconds(2.9);
    EXPECT_EQ(manager->bannerViewMediumRectangle, nullptr);
    manager->ShowMediumRectangleads();  // not loaded: nothing, and nothing remembered
    seconds(0.2);
    ASSERT_NE(manager->bannerViewMediumRectangle, nullptr);
    EXPECT_FALSE(manager->IsLoadNormalMediumRectangle);
    ASSERT_TRUE(until([&] { return manager->IsLoadNormalMediumRectangle; }));
    frames(2);
    EXPECT_FALSE(manager->bannerViewMediumRectangle->is_visible());
    EXPECT_EQ(screen().banners_on_screen(), 1);  // the start-up banner only

    manager->ShowMediumRectangleads();
    frames(1);
    EXPECT_TRUE(manager->IsDisPlayMediumRectangle);
    EXPECT_TRUE(manager->bannerViewMediumRectangle->is_visible());

    manager->HideMediumRectangleAd();
    EXPECT_FALSE(manager->IsDisPlayMediumRectangle);
    ASSERT_NE(manager->bannerViewMediumRectangle, nullptr);
    EXPECT_FALSE(manager->bannerViewMediumRectangle->is_loaded());  // a fresh one preloading
    // Loaded once in this run: the replacement shows even while it loads.
    manager->ShowMediumRectangleads();
    EXPECT_TRUE(manager->IsDisPlayMediumRectangle);
    manager->HideMediumRectangleAd();

    // With no view at all, hiding still preloads one.
    manager->DestroyMediumRectangleAd();
    manager->HideMediumRectangleAd();
    EXPECT_NE(manager->bannerViewMediumRectangle, nullptr);
}

// Each full-screen format keeps the overlay for its own time before the ad, or shows the
// not-available text for its own time when nothing came.
TEST_F(AdsManagerTest, FullScreenFormatsKeepTheOverlayForTheirOwnTimes) {
    struct Case {
        AdFormat format;
        bool fills;
        double overlay_for;  // seconds after the load answered
    };
    const std::vector<Case> cases{{AdFormat::Interstitial, true, 5},
                                  {AdFormat::Interstitial, false, 3},
                                  {AdFormat::Rewarded, true, 2},
                                  {AdFormat::Rewarded, false, 2}};
    for (const Case& c : cases) {
        AdNetworkSettings s = quick();
        if (!c.fills) s.format(c.format).failure = ForcedFailure::NoFill;
        make(s);
        seconds(1);
        const std::string what =
            std::string(c.format == AdFormat::Interstitial ? "interstitial" : "rewarded") +
            (c.fills ? " filled" : " failed");
        if (c.format == AdFormat::Interstitial)
            manager->ShowInterstitialAd();
        else
            manager->ShowRewardedVideoAd();
        EXPECT_TRUE(overlay()) << what;
        EXPECT_EQ(overlay_text(), AdsManager::kLoadingText) << what;
        seconds(0.2 + 0.1);  // the answer, and its hand-off to the main thread
        EXPECT_EQ(overlay_text(),
                  c.fills ? AdsManager::kLoadingText : AdsManager::kNotAvailableText)
            << what;
        seconds(c.overlay_for - 0.3);
        EXPECT_TRUE(overlay()) << what;
        EXPECT_FALSE(full_screen()) << what << ": shown too early";
        seconds(0.4);
        EXPECT_FALSE(overlay()) << what;
        EXPECT_EQ(full_screen().has_value(), c.fills) << what;
        EXPECT_EQ(overlay_text(), AdsManager::kLoadingText) << what;
    }
}

TEST_F(AdsManagerTest, RemovedAdsStopInterstitialsButNotRewardedAds) {
    make(quick(), 4096, true, /*remove_ads=*/true);
    seconds(1);
    manager->ShowInterstitialAd();
    EXPECT_FALSE(overlay());
    EXPECT_EQ(manager->interstitialAd, nullptr);
    manager->ShowRewardedVideoAd();
    EXPECT_TRUE(overlay());
    ASSERT_TRUE(until([&] { return full_screen() == AdFormat::Rewarded; }));
}

// Removing the ads, or a newer request, while an interstitial waits its five seconds
// leaves nothing of it to show: the routine shows only what is still there and loaded.
TEST_F(AdsManagerTest, AnInterstitialRemovedWhileWaitingIsNotShown) {
    seconds(1);
    manager->ShowInterstitialAd();
    seconds(1);  // loaded, waiting
    manager->RemoveAllAds();
    EXPECT_EQ(manager->interstitialAd, nullptr);
    EXPECT_FALSE(overlay());
    seconds(6);
    EXPECT_FALSE(full_screen());
    EXPECT_FALSE(overlay());

    // Removed while still loading: its overlay does not stay up for ever.
    manager->ShowInterstitialAd();
    manager->RemoveAllAds();
    seconds(6);
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(full_screen());
}

TEST_F(AdsManagerTest, RemoveAdsTakesEveryAdOffTheScreenAtOnce) {
    GameObject* o = rt->create("Settings");
    auto* pref = o->add<PrefManager>();
    frames(1);
    ASSERT_TRUE(until([&] { return manager->IsLoadNormalMediumRectangle; }));
    manager->ShowMediumRectangleads();
    manager->ShowInterstitialAd();
    frames(2);
    ASSERT_EQ(screen().banners_on_screen(), 2);
    pref->RemoveAds();
    frames(1);
    EXPECT_EQ(rt->prefs().get_int("RemoveAds"), 1);
    EXPECT_EQ(screen().banners_on_screen(), 0);
    EXPECT_EQ(manager->interstitialAd, nullptr);
    EXPECT_FALSE(overlay());
    // And later requests stay off.
    manager->ShowBannerads("TopCenter");
    EXPECT_EQ(manager->bannerView, nullptr);
    EXPECT_EQ(PrefManager::Instance(*rt), pref);
}

// A routine of an older request leaves the overlay of a newer one alone.
TEST_F(AdsManagerTest, EachOverlayBelongsToItsRequest) {
    AdNetworkSettings s = quick();
    s.format(AdFormat::Interstitial).failure = ForcedFailure::NoFill;
    make(s);
    seconds(1);
    manager->ShowInterstitialAd();  // fails at 0.2 s: "not available" until 3.2 s
    seconds(2);
    manager->ShowRewardedVideoAd();  // loads at 2.2 s, shown at 4.2 s
    EXPECT_EQ(overlay_text(), AdsManager::kLoadingText);
    seconds(1.5);  // past the interstitial routine's end
    EXPECT_TRUE(overlay());
    EXPECT_EQ(overlay_text(), AdsManager::kLoadingText);
    ASSERT_TRUE(until([&] { return full_screen() == AdFormat::Rewarded; }, 3));
}

TEST_F(AdsManagerTest, AppOpenAdIsLoadedOnceAndShownOnlyWhenAsked) {
    EXPECT_FALSE(manager->IsOpenAdAvailable());
    manager->ShowAdIfAvailable();  // before it has loaded: nothing, now or later
    seconds(2);
    EXPECT_FALSE(full_screen());
    ASSERT_TRUE(manager->IsOpenAdAvailable());
    auto first = manager->ad;
    manager->ShowAdIfAvailable();
    frames(2);
    EXPECT_EQ(full_screen(), AdFormat::AppOpen);
    close_ad();
    manager->ShowAdIfAvailable();
    EXPECT_EQ(manager->ad, first);
}

TEST_F(AdsManagerTest, BackKeyQuitsUnlessAFullScreenAdHasIt) {
    seconds(2);
    manager->ShowAdIfAvailable();
    frames(2);
    ASSERT_EQ(full_screen(), AdFormat::AppOpen);
    rt->input().set_key(Key::Escape, true);
    frames(1);
    rt->input().set_key(Key::Escape, false);
    frames(1);
    EXPECT_FALSE(rt->quitting());
    EXPECT_FALSE(full_screen());  // the key closed the ad
    rt->input().set_key(Key::Escape, true);
    frames(1);
    EXPECT_TRUE(rt->quitting());
}

TEST_F(AdsManagerTest, ASecondManagerRemovesItselfAndKeepsTheFirstRegistered) {
    GameObject* second = rt->create("AdsManager");
    second->add<AdsManager>();
    // By id: once gone, the second object is freed and must not be read.
    const auto second_id = second->id();
    frames(2);
    EXPECT_EQ(AdsManager::Instance, manager);
    bool second_left = false;
    for (const auto& o : rt->objects()) second_left |= o->id() == second_id && !o->destroyed();
    EXPECT_FALSE(second_left);
}

TEST_F(AdsManagerTest, FadePanelGoesOffAFifthOfASecondAfterTheLastCall) {
    GameObject* fade = rt->create("Fade");
    fade->set_active(false);
    manager->FadeINOUT = fade;
    manager->imgFadeIN();
    seconds(0.1);
    manager->imgFadeIN();
    EXPECT_TRUE(fade->active_self());
    seconds(0.15);
    EXPECT_FALSE(fade->active_self());  // the first call's 0.2 s
    manager->imgFadeIN();
    seconds(0.25);
    EXPECT_FALSE(fade->active_self());
}

}  // namespace
}  // namespace fl
