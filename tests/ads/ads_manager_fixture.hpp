#pragma once
// A headless runtime with the ad SDK and one ads manager on it, as a scene places it, and
// the hand of a player on what the SDK shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ads/ads_manager.hpp"
#include "engine/application.hpp"
#include "engine/assets.hpp"
#include "engine/game_object.hpp"
#include "engine/preference_store.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/banner_view.hpp"
#include "platform/ads/creative_library.hpp"
#include "platform/ads/mobile_ads.hpp"

namespace fl::testing {

class AdsManagerFixture : public ::testing::Test {
  protected:
    static constexpr double kStep = 1.0 / 60.0;

    // Every load answers after exactly this long, so the timings can be read to the frame.
    static AdNetworkSettings quick() {
        AdNetworkSettings s;
        s.latency_min = s.latency_max = 0.2;
        return s;
    }

    void make(AdNetworkSettings settings = quick(), int memory_mb = 4096, bool online = true,
              bool remove_ads = false) {
        TearDown();
        rt = std::make_unique<Runtime>(RuntimeOptions::for_tests());
        rt->app().set_screen_size(1280, 720);
        rt->app().set_system_memory_mb(memory_mb);
        rt->app().set_internet_reachable(online);
        if (remove_ads) rt->prefs().set_int("RemoveAds", 1);
        ads = std::make_unique<MobileAds>(*rt, settings,
                                          CreativeLibrary::load(asset_path("ads"), rt->log()));
        manager_object = rt->create("AdsManager");
        manager = manager_object->add<AdsManager>();
        AdUnitSettings& u = manager->adUnitSettings;
        u.AdBannerIds.IsShowBanner = true;
        u.AdBannerIds.BannerAdsPosition = BannerPosition::TopCenter;
        u.AdMediumRectangleIds.IsShowMediumRectangleAds = true;
        manager->isTestAds = true;
        frames(1);
    }
    void SetUp() override { make(); }
    void TearDown() override {
        if (rt) rt->destroy(manager_object);
        if (rt) frames(1);
        ads.reset();
        rt.reset();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt->frame(kStep);
    }
    void seconds(double s) { frames(static_cast<int>(s / kStep + 0.5)); }
    bool until(const std::function<bool()>& done, double max_seconds = 30) {
        return rt->run_until(done, kStep, static_cast<std::uint64_t>(max_seconds / kStep));
    }
    AdScreen& screen() { return ads->screen(); }
    std::optional<AdFormat> full_screen() { return screen().full_screen_format(); }
    bool overlay() { return manager->loading_shown(); }
    std::string overlay_text() {
        return manager->LoadingText ? manager->LoadingText->text : std::string("(no overlay)");
    }
    // Waits for the close button of the ad on screen, then taps it.
    void close_ad() {
        ASSERT_TRUE(until([&] { return screen().element("AdClose") != nullptr; }));
        screen().tap("AdClose");
        frames(1);
    }
    int cash() { return rt->prefs().get_int("TotalCash"); }

    std::unique_ptr<Runtime> rt;
    std::unique_ptr<MobileAds> ads;
    GameObject* manager_object = nullptr;
    AdsManager* manager = nullptr;
};

}  // namespace fl::testing
