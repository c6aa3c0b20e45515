#pragma once
// A second ad manager, self-contained and event based: it preloads an interstitial and a
// rewarded ad when it starts, shows them on request, retries failed banner and interstitial
// loads a few times per run, and tells subscribers when a rewarded ad has paid and when an
// interstitial has closed. One lives across scene loads.
//
// The SDK calls its handlers on its worker thread; each one only posts to the main thread,
// where the public handlers below run. Every ad object is this manager's own, so the other
// ads manager's ads are never touched by it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_event_list.hpp"
#include "engine/behaviour.hpp"
#include "platform/ads/ad_position.hpp"
#include "platform/ads/callback_scope.hpp"

namespace fl {

class AppOpenAd;
class AdError;
class BannerView;
class FullScreenAd;
class InterstitialAd;
class MobileAds;
class RewardedAd;
struct AdEvent;
struct Reward;

enum class AdType { TestAds = 0, LiveAds = 1 };
// With Secondary the manager loads as usual but its two show operations do nothing.
enum class AdPriority { Primary = 0, Secondary = 1 };

class AdsManager_Simple : public Behaviour {
  public:
    using actionRewardedCompleted = std::function<void()>;
    using actionInterstitialClosed = std::function<void()>;

    // Retries per run: a failed load is tried again while its counter is at most this.
    static constexpr int kRecheckLimit = 2;

    AdEventList<actionRewardedCompleted> onRewardedVideoCompleteEvent;
    AdEventList<actionInterstitialClosed> onInterstitialClosedEvent;
    static AdsManager_Simple* instance;
    AdType adType = AdType::TestAds;
    AdPriority adPriority = AdPriority::Primary;
    AdPosition bannerPosition = AdPosition::Top;
    AdPosition BigBannerPosition = AdPosition::Top;
    std::string netInterstitalId;
    std::string netBannerId;
    std::string netBannerMediumId;
    std::string netRewardedId;
    std::string OpenAdUnitID;
    std::unique_ptr<InterstitialAd> netInterstitial;
    std::unique_ptr<BannerView> netBannerView;
    std::unique_ptr<BannerView> netBannerViewBig;
    std::unique_ptr<RewardedAd> netRewardBasedVideo;
    int bannerRecheckCounter = 0;
    int interRecheckCounter = 0;
    std::shared_ptr<AppOpenAd> ad;
    std::string appID;

    AdsManager_Simple();
    ~AdsManager_Simple() override;

    // The registered manager; when none is, the first live one of the loaded scenes.
    static AdsManager_Simple* Instance(Runtime& rt);

    void awake() override;
    void start() override;
    void on_destroy() override;

    void SetAdIds();
    void InitializeAds();
    void RequestAds();

    void RequestNetInterstitial();
    void ShowNetInterstitial();
    bool IsInterstitialLoaded() const;
    void ShowInterstitialAds();

    void RequestAndShowNetBanner();
    void HideNetBanner();
    void RequestAndShowNetBigBanner();
    void HideNetBigBanner();

    void RequestNetRewardedVideo();
    bool IsRewardedVideoLoaded() const;
    bool IsRewardedVideoAvailable();
    void ShowRewardedVideo();

    void LoadOpenAd();
    bool IsOpenAdAvailable() const { return ad != nullptr; }
    void ShowAdIfAvailable();

    // Main thread: what the SDK's events come to once posted.
    void HandleOnNetBannerLoaded(const AdEvent& args);
    void HandleOnNetBannerFailedToLoad(const AdError* error);
    void HandleOnInterstitalLoaded(const AdEvent& args);
    void HandleOnInterstitialFailedToLoad(const AdError& error);
    void HandleOnInterstitialClosed(const AdEvent& args);
    void HandleRewardedAdLoaded(const AdEvent& args);
    void HandleNetRewardedFailedToLoad(const AdError& error);
    void HandleNetEarnedReward(const Reward& reward);
    void HandleNetRewardedAdClosed(const AdEvent& args);

  private:
    MobileAds* sdk() const;
    // Worker side: hands `fn` to the main thread, unless this manager is gone by then.
    template <class F>
    auto posted(F fn);
    void wire_banner(BannerView& view);
    // A replaced ad that is on screen stays until the player closes it, so its close and
    // reward still arrive; one that is only loading goes at once.
    void retire(std::unique_ptr<FullScreenAd> old, std::uint64_t id);
    // The ad of that serial has left the screen (closed, or refused to show).
    void release(std::uint64_t id);
    void show(FullScreenAd& ad, std::uint64_t id);
    bool on_screen(std::uint64_t id) const;

    CallbackScope scope_;
    // Serials, not addresses: a late event of a freed ad must not match a new one.
    std::uint64_t serial_ = 0;
    std::uint64_t interstitial_serial_ = 0;
    std::uint64_t rewarded_serial_ = 0;
    std::vector<std::uint64_t> on_screen_;
    std::vector<std::pair<std::uint64_t, std::unique_ptr<FullScreenAd>>> retired_;
};

}  // namespace fl
