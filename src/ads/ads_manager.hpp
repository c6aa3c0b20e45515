#pragma once
// The game's one advertising service: banners, the medium rectangle, interstitial, rewarded
// and app-open ads, the loading overlay they show behind, the fade panel, the links and the
// back key. Placed in every scene a run can start in; the first one lives for the run.
//
// The SDK calls its handlers on its worker thread: every handler here posts to the main
// thread, through a scope that closes when the manager goes, before it touches anything.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/ad_positions.hpp"
#include "ads/ad_unit_settings.hpp"
#include "ads/game_links.hpp"
#include "engine/behaviour.hpp"
#include "engine/math.hpp"
#include "engine/routine.hpp"
#include "platform/ads/ad_position.hpp"
#include "platform/ads/ad_size.hpp"
#include "platform/ads/callback_scope.hpp"

namespace fl {

class AppOpenAd;
class BannerView;
class Canvas;
class GameObject;
class InterstitialAd;
class MobileAds;
class RewardedAd;
class Text;

class AdsManager : public Behaviour {
  public:
    using BannerPosition = fl::BannerPosition;
    using MediumAdsPosition = fl::MediumAdsPosition;

    // The network's published test units; the medium rectangle shares the banner's.
    static std::string test_banner_unit();
    static std::string test_interstitial_unit();
    static std::string test_rewarded_unit();
    static std::string test_app_open_unit();

    // How long each full-screen format keeps the overlay: the pause before a loaded ad is
    // shown, and how long "not available" stays up.
    struct FullScreenTiming {
        double show_after;
        double not_available_for;
    };
    static constexpr FullScreenTiming kInterstitialTiming{5, 3};
    static constexpr FullScreenTiming kRewardedTiming{2, 2};
    static constexpr double kMediumRectangleFirstLoad = 3;
    static constexpr double kFadeFor = 0.2;
    static constexpr int kMemoryFloorMb = 1024;

    static constexpr const char* kLoadingText = "Please Wait Loading Ads...";
    static constexpr const char* kNotAvailableText = "Ads Not Available This Time...";

    AdsManager();
    ~AdsManager() override;

    bool isTestAds = false;
    AdUnitSettings adUnitSettings;
    GameLinks Links;
    std::string LoadingBg;  // sprite; empty: plain black
    GameObject* FadeINOUT = nullptr;
    std::string TestBannerID = test_banner_unit();
    std::string TestMediumRectangleID = test_banner_unit();
    std::string TestInterstitalID = test_interstitial_unit();
    std::string TestRewardedID = test_rewarded_unit();
    std::string OpenAdUnitID = test_app_open_unit();
    bool IsDisPlayMediumRectangle = false;
    bool IsLoadNormalMediumRectangle = false;
    std::unique_ptr<BannerView> bannerView;
    std::unique_ptr<BannerView> bannerViewMediumRectangle;
    std::unique_ptr<InterstitialAd> interstitialAd;
    std::unique_ptr<fl::RewardedAd> RewardedAd;
    std::optional<AdSize> BannerTempadSize;
    AdPosition BannerTemppos = AdPosition::Top;
    std::optional<AdSize> MediumRectangleTempadSize;
    AdPosition MediumRectangleTemppos = AdPosition::Top;
    Vec2 Loadinganchor_Min{};
    Vec2 Loadinganchor_Mix{};
    Canvas* LoadingCanvas = nullptr;
    Vec3 LoadingPanelPosition{};
    Text* LoadingText = nullptr;
    std::shared_ptr<AppOpenAd> ad;

    static AdsManager* Instance;

    void awake() override;
    void start() override;
    void update() override;
    void on_disable() override;
    void on_destroy() override;

    // Banners.
    // An empty name stands for none.
    void ShowBannerads(const std::string& name);
    void LoadBanner(AdSize adSize, AdPosition pos);
    void RequestBanner(AdSize adSize, AdPosition pos);
    void HideBannerAd();
    void DestroyBannerAd();

    // Medium rectangle.
    void ShowMediumRectangleads();
    void HideMediumRectangleAd();
    void LoadMediumRectangle();
    void LoadMediumRectangle(AdSize adSize, AdPosition pos);
    void RequestMediumRectangle(AdSize adSize, AdPosition adPos);
    void DestroyMediumRectangleAd();

    void RemoveAllAds();

    // Interstitial.
    void ShowInterstitialAd();
    void LoadInterstitialAds();
    void DestroyInterstitialAd();

    // Rewarded.
    void ShowRewardedVideoAd();
    void LoadRewardedAd();
    void GiveRewardedNoCallBack();

    // App-open.
    void LoadOpenAd();
    bool IsOpenAdAvailable() const { return ad != nullptr; }
    void ShowAdIfAvailable();

    // Overlay and fade panel.
    void CreatLoading();
    void ShowLoading(bool name);
    Vec3 SetPanelPosition();
    void imgFadeIN();
    void imgFadeOUT();

    // Links and quit.
    void RateUs();
    void MoreGames();
    void PrivacyPolicy();
    void ExitGame();

    // The overlay is up (for bots and tests).
    bool loading_shown() const;

  private:
    // Every full-screen request owns the overlay it put up; routines of older requests leave
    // a newer one alone.
    using Request = std::uint64_t;

    bool InternetStatus() const;
    bool CheckAdsStatus() const;
    MobileAds* sdk() const;
    void log(const std::string& line) const;
    // Runs `fn` on the main thread, unless the manager is gone by then.
    void post(std::function<void()> fn);

    void Initializing();
    void begin_request();
    void show_loading_for(Request request, bool on);
    void set_not_available(Request request);

    Routine Show_InterstitialAd(bool Check, Request request);
    Routine Show_RewardedAd(bool Check, Request request);
    void start_rewarded_routine(Request request);

    CallbackScope scope_;
    Request next_request_ = 0;
    Request overlay_request_ = 0;  // the request the overlay is up for
    Request interstitial_request_ = 0;
    Request rewarded_request_ = 0;
    std::string rewarded_offer_;  // the reward the player asked for with that request
    bool rewarded_paid_ = true;
    bool registered_ = false;
};

}  // namespace fl
