/*
 * Requests and shows interstitial, rewarded, banner and app-open ads. start() fills in the ad ids
 * and then begins the first loads, so that a later show call can find an ad ready. SDK events come
 * in through posted(), which moves them to the main thread, where the handlers log, notify
 * subscribers and in some cases ask for another load. Interstitial and rewarded ads take serials
 * from one shared counter; on_screen_ and retired_ use them to keep a replaced ad alive until its
 * close or failed show is reported.
 */
#include "ads/ads_manager_simple.hpp"

#include <algorithm>
#include <optional>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "platform/ads/ad_request.hpp"
#include "platform/ads/ad_units.hpp"
#include "platform/ads/app_open_ad.hpp"
#include "platform/ads/banner_view.hpp"
#include "platform/ads/interstitial_ad.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/ads/rewarded_ad.hpp"

namespace fl {

AdsManager_Simple* AdsManager_Simple::instance = nullptr;

AdsManager_Simple::AdsManager_Simple() = default;

AdsManager_Simple::~AdsManager_Simple() {
    scope_.cancel();
    // The test keeps the end of a duplicate from clearing the pointer to the registered manager.
    if (instance == this) instance = nullptr;
}

// Callers must be ready for null: the search may find nothing, and then nothing is registered and
// the next call searches again.
AdsManager_Simple* AdsManager_Simple::Instance(Runtime& rt) {
    if (!instance) {
        instance = rt.find_component<AdsManager_Simple>();
        if (instance) instance->object().dont_destroy_on_load();
    }
    return instance;
}

MobileAds* AdsManager_Simple::sdk() const {
    return MobileAds::of(runtime());
}

template <class F>
auto AdsManager_Simple::posted(F fn) {
    // Fetched once on the calling thread and carried into the closure. Callers check sdk() for
    // null first, because the pointer is used below without a test.
    MobileAds* ads = sdk();
    // The outer scope keeps the manager alive while the worker is inside; the inner one
    // drops the work if the manager is gone by the next frame.
    return scope_.wrap([this, ads, fn = std::move(fn)](const auto&... args) {
        // The arguments are copied into the inner closure, since the references the worker was
        // given need not last until the main thread runs it.
        ads->post_to_main(scope_.wrap([fn, args...] { fn(args...); }));
    });
}

// --- lifecycle -----------------------------------------------------------------------------

void AdsManager_Simple::awake() {
    claim_singleton(instance, this);
}

void AdsManager_Simple::start() {
    // A later copy is on its way out: it must not load anything.
    if (instance != this) return;
    if (!sdk()) {
        runtime().log().warning("AdsManager_Simple: no ad SDK in this run");
        return;
    }
    // The ids must be in place first: each request passes its id string to the ad it builds.
    SetAdIds();
    // The loads that follow do not wait for the initialization callback, which just logs.
    InitializeAds();
    RequestNetInterstitial();
    RequestNetRewardedVideo();
    LoadOpenAd();
}

void AdsManager_Simple::on_destroy() {
    // Handlers first, so none is halfway through when the ads go.
    scope_.cancel();
    // With the handlers cancelled, no close will reach release(), so ads parked here are freed
    // directly.
    retired_.clear();
    on_screen_.clear();
    netInterstitial.reset();
    netRewardBasedVideo.reset();
    netBannerView.reset();
    netBannerViewBig.reset();
    ad.reset();
    if (instance == this) instance = nullptr;
}

// --- configuration -------------------------------------------------------------------------

void AdsManager_Simple::SetAdIds() {
    // Live mode keeps the ids already in the fields; test mode overwrites them.
    if (adType != AdType::TestAds) return;
    netInterstitalId = std::string(AdUnits::test_unit(AdFormat::Interstitial));
    netBannerId = std::string(AdUnits::test_unit(AdFormat::Banner));
    netBannerMediumId = netBannerId;
    netRewardedId = std::string(AdUnits::test_unit(AdFormat::Rewarded));
    OpenAdUnitID = std::string(AdUnits::test_unit(AdFormat::AppOpen));
    appID = std::string(AdUnits::kTestAppId);
}

void AdsManager_Simple::InitializeAds() {
    MobileAds* ads = sdk();
    if (!ads) return;
    ads->initialize(
        posted([this](const InitializationStatus&) { runtime().log().info("Initialized"); }));
}

void AdsManager_Simple::RequestAds() {
    RequestNetInterstitial();
    RequestNetRewardedVideo();
}

// --- full-screen ads on screen -------------------------------------------------------------

bool AdsManager_Simple::on_screen(std::uint64_t id) const {
    return std::find(on_screen_.begin(), on_screen_.end(), id) != on_screen_.end();
}

// The ad is marked before it is shown, so it already counts as on screen if a request replaces it
// right after. A second show of the same ad adds no second entry.
void AdsManager_Simple::show(FullScreenAd& full, std::uint64_t id) {
    if (!on_screen(id)) on_screen_.push_back(id);
    full.show();
}

// Takes ownership either way: an ad that is not on screen is destroyed with `old` on return.
void AdsManager_Simple::retire(std::unique_ptr<FullScreenAd> old, std::uint64_t id) {
    if (old && on_screen(id)) retired_.emplace_back(id, std::move(old));
}

// Example: in a fresh run start() gives the interstitial serial 1 and the rewarded ad serial 2. If
// ad 2 is showing when its reward requests ad 3, retired_ holds ad 2 until its close calls
// release(2), which clears the mark and frees it. For an ad that was not replaced, just the mark
// goes and the object stays in its member.
void AdsManager_Simple::release(std::uint64_t id) {
    std::erase(on_screen_, id);
    std::erase_if(retired_, [id](const auto& r) { return r.first == id; });
}

// --- interstitial --------------------------------------------------------------------------

void AdsManager_Simple::RequestNetInterstitial() {
    MobileAds* ads = sdk();
    if (!ads) return;
    auto next = std::make_unique<InterstitialAd>(*ads, netInterstitalId);
    // Captured by the handlers below, so a late event still names its own ad after
    // interstitial_serial_ has moved on.
    const std::uint64_t id = ++serial_;
    next->on_loaded(posted([this](const AdEvent& e) { HandleOnInterstitalLoaded(e); }));
    next->on_failed_to_load(
        posted([this](const AdError& e) { HandleOnInterstitialFailedToLoad(e); }));
    next->on_closed(posted([this, id](const AdEvent& e) {
        release(id);
        HandleOnInterstitialClosed(e);
    }));
    // A refused show clears the mark and logs; unlike a close, it neither fires the closed event
    // nor requests the next ad.
    next->on_failed_to_show(posted([this, id](const AdError& e) {
        release(id);
        runtime().log().warning("Interstitial Failed to show: " + e.message());
    }));
    // Needs the outgoing ad's serial, so it must run before interstitial_serial_ is overwritten.
    retire(std::move(netInterstitial), interstitial_serial_);
    netInterstitial = std::move(next);
    interstitial_serial_ = id;
    netInterstitial->load(AdRequest::Builder().build());
}

bool AdsManager_Simple::IsInterstitialLoaded() const {
    return netInterstitial && netInterstitial->is_loaded();
}

// Does not look at adPriority, unlike ShowInterstitialAds. With nothing ready it starts a load,
// and the loaded handler just logs, so showing that ad takes another call.
void AdsManager_Simple::ShowNetInterstitial() {
    if (IsInterstitialLoaded())
        show(*netInterstitial, interstitial_serial_);
    else
        RequestNetInterstitial();
}

void AdsManager_Simple::ShowInterstitialAds() {
    if (adPriority != AdPriority::Primary) return;
    if (IsInterstitialLoaded())
        ShowNetInterstitial();
    else
        RequestNetInterstitial();
}

// --- banners -------------------------------------------------------------------------------

void AdsManager_Simple::wire_banner(BannerView& view) {
    view.on_loaded(posted([this](const AdEvent& e) { HandleOnNetBannerLoaded(e); }));
    view.on_failed_to_load(posted([this](const AdError& e) { HandleOnNetBannerFailedToLoad(&e); }));
}

void AdsManager_Simple::RequestAndShowNetBanner() {
    MobileAds* ads = sdk();
    if (!ads) return;
    // The view it replaces goes off screen with it: a dropped view could never be hidden.
    netBannerView =
        std::make_unique<BannerView>(*ads, netBannerId, AdSize::banner(), bannerPosition);
    wire_banner(*netBannerView);
    netBannerView->load(AdRequest::Builder().build());
}

void AdsManager_Simple::HideNetBanner() {
    // The view is hidden but kept; the next banner request replaces it.
    if (netBannerView) netBannerView->hide();
}

void AdsManager_Simple::RequestAndShowNetBigBanner() {
    MobileAds* ads = sdk();
    if (!ads) return;
    netBannerViewBig = std::make_unique<BannerView>(*ads, netBannerMediumId,
                                                    AdSize::medium_rectangle(), BigBannerPosition);
    wire_banner(*netBannerViewBig);
    netBannerViewBig->load(AdRequest::Builder().build());
}

void AdsManager_Simple::HideNetBigBanner() {
    if (netBannerViewBig) netBannerViewBig->hide();
}

// --- rewarded ------------------------------------------------------------------------------

void AdsManager_Simple::RequestNetRewardedVideo() {
    MobileAds* ads = sdk();
    if (!ads) return;
    auto next = std::make_unique<RewardedAd>(*ads, netRewardedId);
    const std::uint64_t id = ++serial_;
    next->on_loaded(posted([this](const AdEvent& e) { HandleRewardedAdLoaded(e); }));
    next->on_failed_to_load(posted([this](const AdError& e) { HandleNetRewardedFailedToLoad(e); }));
    next->on_user_earned_reward(posted([this](const Reward& r) { HandleNetEarnedReward(r); }));
    // A close starts no load here; the replacement is requested when the reward is earned.
    next->on_closed(posted([this, id](const AdEvent& e) {
        release(id);
        HandleNetRewardedAdClosed(e);
    }));
    next->on_failed_to_show(posted([this, id](const AdError& e) {
        release(id);
        runtime().log().warning("Rewarded Failed to show: " + e.message());
    }));
    retire(std::move(netRewardBasedVideo), rewarded_serial_);
    netRewardBasedVideo = std::move(next);
    rewarded_serial_ = id;
    netRewardBasedVideo->load(AdRequest::Builder().build());
}

bool AdsManager_Simple::IsRewardedVideoLoaded() const {
    return netRewardBasedVideo && netRewardBasedVideo->is_loaded();
}

// A false answer also starts a new load, which replaces one still under way, so this is not a
// query to poll every frame.
bool AdsManager_Simple::IsRewardedVideoAvailable() {
    if (IsRewardedVideoLoaded()) return true;
    RequestNetRewardedVideo();
    return false;
}

void AdsManager_Simple::ShowRewardedVideo() {
    if (adPriority != AdPriority::Primary) return;
    if (IsRewardedVideoLoaded())
        show(*netRewardBasedVideo, rewarded_serial_);
    else
        RequestNetRewardedVideo();
}

// --- app-open ------------------------------------------------------------------------------

void AdsManager_Simple::LoadOpenAd() {
    MobileAds* ads = sdk();
    if (!ads) return;
    AppOpenAd::load(*ads, OpenAdUnitID, ScreenOrientation::LandscapeLeft,
                    AdRequest::Builder().build(),
                    posted([this](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
                        if (error) {
                            runtime().log().warning(
                                "Failed to load the ad. (reason: " + error->message() + ")");
                            return;
                        }
                        // Assigned on success alone, so a failed reload leaves an earlier ad in
                        // place.
                        ad = std::move(loaded);
                    }));
}

void AdsManager_Simple::ShowAdIfAvailable() {
    if (ad) ad->show();
}

// --- event handlers ------------------------------------------------------------------------

void AdsManager_Simple::HandleOnNetBannerLoaded(const AdEvent& args) {
    runtime().log().info("Banner Loaded: " + args.to_string());
}

void AdsManager_Simple::HandleOnNetBannerFailedToLoad(const AdError* error) {
    // `error` may be null; the line then ends without a reason.
    runtime().log().warning("Banner Failed to load: " + (error ? error->message() : ""));
    // One budget for both kinds, and a retry is always the standard banner.
    if (bannerRecheckCounter <= kRecheckLimit) {
        RequestAndShowNetBanner();
        ++bannerRecheckCounter;
    }
}

void AdsManager_Simple::HandleOnInterstitalLoaded(const AdEvent& args) {
    runtime().log().info("Interstitial Loaded " + args.to_string());
}

void AdsManager_Simple::HandleOnInterstitialFailedToLoad(const AdError& error) {
    runtime().log().warning("Interstitial Failed to load: " + error.message());
    // Tested before it is incremented: counts 0, 1 and 2 each allow a retry, so three retries can
    // follow and the fourth failure ends them. A successful load does not reset the count, and
    // direct requests are not limited by it.
    if (interRecheckCounter <= kRecheckLimit) {
        RequestNetInterstitial();
        ++interRecheckCounter;
    }
}

void AdsManager_Simple::HandleOnInterstitialClosed(const AdEvent&) {
    // The wiring has already released this ad's serial, so the request below frees the ad instead
    // of parking it. Subscribers hear of the close before the next load starts.
    onInterstitialClosedEvent.fire();
    runtime().log().info("Interstitial Closed event received.");
    RequestNetInterstitial();
}

void AdsManager_Simple::HandleRewardedAdLoaded(const AdEvent& args) {
    runtime().log().info("HandleRewardedAdLoaded event received " + args.to_string());
}

// A failed rewarded load is not retried here; a later ShowRewardedVideo or
// IsRewardedVideoAvailable call can ask again.
void AdsManager_Simple::HandleNetRewardedFailedToLoad(const AdError& error) {
    runtime().log().warning("Rewarded Failed To Load " + error.to_string());
}

void AdsManager_Simple::HandleNetEarnedReward(const Reward& reward) {
    // Subscribers are told before the ad is replaced. If it is still on screen, the request parks
    // it in retired_ so its close can still arrive.
    onRewardedVideoCompleteEvent.fire();
    RequestNetRewardedVideo();
    runtime().log().info("HandleNetEarnedReward event received, reward earned " +
                         reward.to_string());
}

void AdsManager_Simple::HandleNetRewardedAdClosed(const AdEvent& args) {
    runtime().log().info("HandleRewardedAdClosed event closed " + args.to_string());
}

}  // namespace fl
