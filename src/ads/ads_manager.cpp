/*
 * Requests and shows banners, a medium rectangle, interstitial, rewarded and app-open ads for the
 * scenes, with a loading overlay over the full-screen requests. SDK callbacks are wrapped by
 * scope_ and then go through post(), so the manager's state changes on the main thread and nothing
 * runs once scope_ is cancelled. Interstitial and rewarded loads each take a request number, which
 * their callbacks carry along so that a late answer acts only on its own overlay. CreatLoading
 * must have run before the overlay can appear; until then the overlay calls do nothing.
 */
#include "ads/ads_manager.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "ads/show_rewarded_ad.hpp"
#include "engine/application.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/preference_store.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "platform/ads/ad_error.hpp"
#include "platform/ads/ad_event.hpp"
#include "platform/ads/ad_request.hpp"
#include "platform/ads/ad_units.hpp"
#include "platform/ads/adapter_status.hpp"
#include "platform/ads/app_open_ad.hpp"
#include "platform/ads/banner_view.hpp"
#include "platform/ads/interstitial_ad.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/ads/rewarded_ad.hpp"
#include "state/pref_keys.hpp"

namespace fl {

// Set by the first manager to awake and cleared only by the manager it points to, so a duplicate
// being torn down leaves the live one registered.
AdsManager* AdsManager::Instance = nullptr;

namespace {

// The banner names a scene may ask for, and what each stands for.
struct BannerPlace {
    // Compared character for character with the output of banner_position_name, so a renamed entry
    // here or there makes that banner silently stop appearing.
    std::string_view name;
    // A function rather than a stored size, so the size is worked out when a banner is asked for
    // and not while the table is being built.
    AdSize (*size)();
    AdPosition position;
};
AdSize adaptive_full_width() {
    return AdSize::anchored_adaptive_landscape(AdSize::kFullWidth);
}
const std::array<BannerPlace, 10> kBannerPlaces{{
    {"TopSmartBanner", &AdSize::smart_banner, AdPosition::Top},
    {"BottomSmartBanner", &AdSize::smart_banner, AdPosition::Bottom},
    {"TopCenter", &AdSize::banner, AdPosition::Top},
    {"TopRight", &AdSize::banner, AdPosition::TopRight},
    {"TopLeft", &AdSize::banner, AdPosition::TopLeft},
    {"BottomCenter", &AdSize::banner, AdPosition::Bottom},
    {"BottomRight", &AdSize::banner, AdPosition::BottomRight},
    {"BottomLeft", &AdSize::banner, AdPosition::BottomLeft},
    {"AdaptiveTop", &adaptive_full_width, AdPosition::Top},
    // Bottom-left, not bottom centre: a full-width banner fills the row either way.
    {"AdaptiveBottom", &adaptive_full_width, AdPosition::BottomLeft},
}};

// Center is reached only by a number that matches none of the four enumerators, such as 4 cast to
// MediumAdsPosition.
AdPosition medium_position(MediumAdsPosition p) {
    switch (p) {
        case MediumAdsPosition::TopLeft:
            return AdPosition::TopLeft;
        case MediumAdsPosition::TopRight:
            return AdPosition::TopRight;
        case MediumAdsPosition::BottomLeft:
            return AdPosition::BottomLeft;
        case MediumAdsPosition::BottomRight:
            return AdPosition::BottomRight;
    }
    return AdPosition::Center;
}

AdRequest plain_request() {
    return AdRequest::Builder().build();
}

}  // namespace

std::string AdsManager::test_banner_unit() {
    return std::string(AdUnits::test_unit(AdFormat::Banner));
}
std::string AdsManager::test_interstitial_unit() {
    return std::string(AdUnits::test_unit(AdFormat::Interstitial));
}
std::string AdsManager::test_rewarded_unit() {
    return std::string(AdUnits::test_unit(AdFormat::Rewarded));
}
std::string AdsManager::test_app_open_unit() {
    return std::string(AdUnits::test_unit(AdFormat::AppOpen));
}

AdsManager::AdsManager() = default;

AdsManager::~AdsManager() {
    // Nothing the SDK holds may reach a manager that is gone.
    scope_.cancel();
}

// Null while the component has no game object, since runtime() is not asked for then; callers test
// the result before they use it.
MobileAds* AdsManager::sdk() const {
    return game_object() ? MobileAds::of(runtime()) : nullptr;
}

void AdsManager::log(const std::string& line) const {
    runtime().log().info(line);
}

// Wraps fn in scope_ a second time, because the manager may go away between the queueing and the
// run. With no SDK there is no queue to use, and fn is dropped without a log line.
void AdsManager::post(std::function<void()> fn) {
    if (MobileAds* s = sdk()) s->post_to_main(scope_.wrap(std::move(fn)));
}

// ---- lifecycle ----

void AdsManager::awake() {
    // A later duplicate destroys its own object and returns before registered_ is set, which is
    // what makes start() and update() ignore it until it is gone.
    if (Instance && Instance != this) {
        runtime().destroy(&object());
        return;
    }
    Instance = this;
    registered_ = true;
    object().dont_destroy_on_load();
}

void AdsManager::start() {
    if (!registered_) return;
    // When this check fails the app-open load, the SDK initialisation and the overlay are all
    // skipped, and start() does not schedule another try. The sleep setting below applies either
    // way.
    if (InternetStatus()) {
        LoadOpenAd();
        if (MobileAds* s = sdk()) {
            s->initialize(scope_.wrap([this](const InitializationStatus& status) {
                // status arrives by reference, so the posted task captures a copy that outlives
                // the callback.
                post([this, status] {
                    for (const auto& [name, adapter] : status)
                        log("Adapter: " + name +
                            (adapter.state == AdapterState::Ready ? " is initialized."
                                                                  : " not ready."));
                });
            }));
        }
        Initializing();
    }
    runtime().app().sleep_timeout = -1;  // never sleep while the game runs
}

// Applies the scene's settings: a banner if one is switched on, a delayed medium rectangle if one
// is switched on, and the hidden overlay in either case.
void AdsManager::Initializing() {
    if (!InternetStatus()) return;
    if (adUnitSettings.AdBannerIds.IsShowBanner)
        ShowBannerads(
            std::string(banner_position_name(adUnitSettings.AdBannerIds.BannerAdsPosition)));
    if (adUnitSettings.AdMediumRectangleIds.IsShowMediumRectangleAds) {
        // The delay is started from a posted task, and LoadMediumRectangle checks settings,
        // connection and ad removal again when it fires, so a change during the wait is respected.
        post([this] {
            invoke("LoadMediumRectangle", kMediumRectangleFirstLoad,
                   [this] { LoadMediumRectangle(); });
        });
    }
    CreatLoading();
}

void AdsManager::update() {
    if (!registered_) return;
    // The back key quits in every scene; while a full-screen ad covers the game the key is
    // the ad's, and the input says so.
    if (runtime().input().key_down(Key::Escape)) runtime().quit();
}

void AdsManager::on_disable() {
    if (Instance == this) Instance = nullptr;
}

void AdsManager::on_destroy() {
    // Cancelled before the ads are released, so a callback already queued cannot run against the
    // pointers reset below.
    scope_.cancel();
    if (Instance == this) Instance = nullptr;
    bannerView.reset();
    bannerViewMediumRectangle.reset();
    interstitialAd.reset();
    RewardedAd.reset();
    ad.reset();
}

// ---- guards ----

bool AdsManager::InternetStatus() const {
    const Application& app = runtime().app();
    // Too little memory counts as offline, so it blocks the ads and the link buttons even on a
    // working connection. A device exactly at kMemoryFloorMb passes.
    if (app.system_memory_mb() < kMemoryFloorMb) return false;
    return app.internet_reachable();
}

bool AdsManager::CheckAdsStatus() const {
    // Only a stored 1 turns ads off. Banners, medium rectangles and interstitials ask this;
    // rewarded and app-open ads do not, so they stay available after ads are removed.
    return runtime().prefs().get_int(std::string(keys::kRemoveAds)) != 1;
}

// ---- banner ----

void AdsManager::ShowBannerads(const std::string& name) {
    if (!InternetStatus()) return;
    if (!CheckAdsStatus()) return;
    if (name.empty()) return;
    // For example "TopRight" gives the plain banner size at AdPosition::TopRight. A name that is
    // not in the table ends the loop with no request and no log line.
    for (const BannerPlace& p : kBannerPlaces) {
        if (p.name != name) continue;
        BannerTempadSize = p.size();
        BannerTemppos = p.position;
        RequestBanner(*BannerTempadSize, BannerTemppos);
        return;
    }
}

void AdsManager::LoadBanner(AdSize adSize, AdPosition pos) {
    // Size and place are remembered before RequestBanner checks anything, so they are kept even if
    // the request is refused.
    BannerTempadSize = adSize;
    BannerTemppos = pos;
    RequestBanner(adSize, pos);
}

void AdsManager::RequestBanner(AdSize adSize, AdPosition pos) {
    // The guards come before DestroyBannerAd, so a refused request leaves the banner already on
    // screen untouched.
    if (!InternetStatus() || !CheckAdsStatus()) return;
    MobileAds* s = sdk();
    if (!s) return;
    const std::string unit = isTestAds ? TestBannerID : adUnitSettings.AdBannerIds.AdBannerID;
    // The old view is destroyed explicitly before its replacement is created, so the manager holds
    // one banner at a time.
    DestroyBannerAd();
    bannerView = std::make_unique<BannerView>(*s, unit, adSize, pos);
    bannerView->on_loaded(scope_.wrap([this](const AdEvent& e) {
        post([this, e] { log("Banner view loaded an ad with response : " + e.response_id); });
    }));
    bannerView->on_failed_to_load(scope_.wrap([this](const AdError& e) {
        post([this, e] { log("Banner view failed to load an ad with error : " + e.to_string()); });
    }));
    bannerView->load(plain_request());
}

void AdsManager::HideBannerAd() {
    if (bannerView) bannerView->hide();
}

// Harmless to call with no banner, which lets RequestBanner and RemoveAllAds call it without a
// check.
void AdsManager::DestroyBannerAd() {
    if (!bannerView) return;
    bannerView->destroy();
    bannerView.reset();
}

// ---- medium rectangle ----

void AdsManager::LoadMediumRectangle() {
    if (!adUnitSettings.AdMediumRectangleIds.IsShowMediumRectangleAds) return;
    if (!InternetStatus() || !CheckAdsStatus()) return;
    MediumRectangleTempadSize = AdSize::medium_rectangle();
    MediumRectangleTemppos =
        medium_position(adUnitSettings.AdMediumRectangleIds.MediumRectanglePosition);
    RequestMediumRectangle(*MediumRectangleTempadSize, MediumRectangleTemppos);
}

void AdsManager::LoadMediumRectangle(AdSize adSize, AdPosition pos) {
    MediumRectangleTempadSize = adSize;
    MediumRectangleTemppos = pos;
    RequestMediumRectangle(adSize, pos);
}

// Replaces any held rectangle with a new hidden one. Showing it is a separate step,
// ShowMediumRectangleads, which waits for the loaded callback to set IsLoadNormalMediumRectangle.
void AdsManager::RequestMediumRectangle(AdSize adSize, AdPosition adPos) {
    if (!adUnitSettings.AdMediumRectangleIds.IsShowMediumRectangleAds) return;
    if (!InternetStatus() || !CheckAdsStatus()) return;
    MobileAds* s = sdk();
    if (!s) return;
    const std::string unit =
        isTestAds ? TestMediumRectangleID : adUnitSettings.AdMediumRectangleIds.AdMediumRectangleID;
    if (bannerViewMediumRectangle) {
        bannerViewMediumRectangle->destroy();
        bannerViewMediumRectangle.reset();
    }
    bannerViewMediumRectangle = std::make_unique<BannerView>(*s, unit, adSize, adPos);
    bannerViewMediumRectangle->on_loaded(scope_.wrap([this](const AdEvent&) {
        post([this] {
            log("MediumBanner:Loaded");
            IsLoadNormalMediumRectangle = true;
        });
    }));
    bannerViewMediumRectangle->load(plain_request());
    // Loads off screen until a panel asks for it.
    bannerViewMediumRectangle->hide();
}

void AdsManager::ShowMediumRectangleads() {
    if (!adUnitSettings.AdMediumRectangleIds.IsShowMediumRectangleAds) return;
    if (!InternetStatus() || !CheckAdsStatus()) return;
    // Refuses a second show while one is up and any show before a load has been reported, so a
    // panel that asks too early gets nothing and must ask again.
    if (IsDisPlayMediumRectangle || !IsLoadNormalMediumRectangle) return;
    if (!bannerViewMediumRectangle) return;
    bannerViewMediumRectangle->show();
    IsDisPlayMediumRectangle = true;
}

void AdsManager::HideMediumRectangleAd() {
    if (bannerViewMediumRectangle) {
        bannerViewMediumRectangle->hide();
        IsDisPlayMediumRectangle = false;
    }
    // Hiding also fetches a replacement: the hidden view is destroyed and a fresh one loads for
    // the next panel. This runs even if no view was held, subject to the usual guards.
    LoadMediumRectangle();
}

void AdsManager::DestroyMediumRectangleAd() {
    if (!adUnitSettings.AdMediumRectangleIds.IsShowMediumRectangleAds) return;
    if (!bannerViewMediumRectangle) return;
    bannerViewMediumRectangle->destroy();
    bannerViewMediumRectangle.reset();
    IsDisPlayMediumRectangle = false;
}

// Clears the banner, interstitial and medium rectangle, the same formats that CheckAdsStatus
// governs. Held rewarded and app-open ads are left alone.
void AdsManager::RemoveAllAds() {
    DestroyBannerAd();
    if (interstitialAd) {
        DestroyInterstitialAd();
        // Its load will never answer now, so nothing else would take its overlay down.
        show_loading_for(interstitial_request_, false);
    }
    DestroyMediumRectangleAd();
}

// ---- overlay ----

void AdsManager::begin_request() {
    // Interstitial and rewarded requests draw from this one counter, so the two kinds get
    // different numbers and the overlay can tell whose it is.
    ++next_request_;
}

// The argument is the on/off switch, despite its name. Each call also puts the loading text back,
// which clears a "not available" message left by an earlier request.
void AdsManager::ShowLoading(bool name) {
    if (!LoadingCanvas) return;
    LoadingCanvas->object().set_active(name);
    if (LoadingText) LoadingText->text = kLoadingText;
}

bool AdsManager::loading_shown() const {
    return LoadingCanvas && LoadingCanvas->object().active_self();
}

// The overlay belongs to the last request that raised it. If request 3 raises it and request 4
// then takes it over, show_loading_for(3, false) finds 4 in overlay_request_ and does nothing;
// only 4 can lower it. Zero stands for no request and lowers nothing.
void AdsManager::show_loading_for(Request request, bool on) {
    if (on) {
        overlay_request_ = request;
        ShowLoading(true);
    } else if (request != 0 && overlay_request_ == request) {
        ShowLoading(false);
    }
}

// Changes the text only for the request that owns the overlay, so an old failure cannot put its
// message over a newer load.
void AdsManager::set_not_available(Request request) {
    if (overlay_request_ == request && LoadingText) LoadingText->text = kNotAvailableText;
}

Vec3 AdsManager::SetPanelPosition() {
    LoadingPanelPosition = {0, 0, 0};
    Loadinganchor_Min = {0, 0};
    Loadinganchor_Mix = {1, 1};
    return LoadingPanelPosition;
}

void AdsManager::CreatLoading() {
    // Built once; later calls keep the existing overlay, so Initializing may run again without
    // stacking a second one.
    if (LoadingCanvas) return;
    Runtime& rt = runtime();
    const Application& app = rt.app();
    GameObject* root = rt.create("Loading");
    root->layer = 5;
    auto* canvas = root->add<Canvas>();
    canvas->scale_mode = ScaleMode::ScaleWithScreenSize;
    canvas->reference_resolution = {static_cast<float>(app.screen_width()),
                                    static_cast<float>(app.screen_height())};
    canvas->match_width_or_height = 1;
    canvas->render_mode = CanvasRenderMode::ScreenSpaceOverlay;
    canvas->sorting_order = 10;
    root->add<RectTransform>()->stretch();
    LoadingCanvas = canvas;

    GameObject* panel = rt.create("LoadingPanel", root);
    panel->layer = 5;
    auto* pr = panel->add<RectTransform>();
    pr->size_delta = {700, 400};
    // Must come before the anchors are read below, because it is what fills Loadinganchor_Min and
    // Loadinganchor_Mix.
    SetPanelPosition();
    pr->anchored_position = {0, 0};
    pr->anchor_min = Loadinganchor_Min;
    pr->anchor_max = Loadinganchor_Mix;
    auto* bg = panel->add<Image>();
    if (!LoadingBg.empty()) {
        bg->sprite = LoadingBg;
    } else {
        bg->color = Color::rgb(0, 0, 0);
    }
    bg->raycast_target = true;  // swallows every touch while up

    GameObject* head = rt.create("HeadLineText", panel);
    head->layer = 5;
    auto* hr = head->add<RectTransform>();
    hr->anchor_min = hr->anchor_max = {0.5f, 0.5f};
    hr->size_delta = {600, 150};
    hr->anchored_position = {0, 100};
    LoadingText = head->add<Text>();
    LoadingText->font_size = 70;
    LoadingText->alignment = TextAnchor::MiddleCenter;
    LoadingText->best_fit = true;
    LoadingText->keep_whole = true;
    LoadingText->color = Color::white();

    root->set_active(false);
    // The manager survives scene changes and keeps LoadingCanvas and LoadingText, so the objects
    // behind them have to survive too.
    root->dont_destroy_on_load();
}

// There is no gradual fade here: the object is switched on, then switched off again after
// kFadeFor.
void AdsManager::imgFadeIN() {
    if (FadeINOUT) FadeINOUT->set_active(true);
    invoke("imgFadeOUT", kFadeFor, [this] { imgFadeOUT(); });
}

void AdsManager::imgFadeOUT() {
    if (FadeINOUT) FadeINOUT->set_active(false);
}

// ---- interstitial ----

void AdsManager::ShowInterstitialAd() {
    if (!CheckAdsStatus() || !InternetStatus() || !sdk()) return;
    // Loading comes first because it assigns interstitial_request_, the number the overlay is then
    // raised for. The checks above match those in the load, so the overlay is not raised for a
    // request that was never made.
    LoadInterstitialAds();
    show_loading_for(interstitial_request_, true);
}

// A load also leads to a show: the loaded callback starts Show_InterstitialAd. Calling this
// directly therefore displays the ad too, only without the overlay.
void AdsManager::LoadInterstitialAds() {
    if (!InternetStatus() || !CheckAdsStatus()) return;
    MobileAds* s = sdk();
    if (!s) return;
    const std::string unit =
        isTestAds ? TestInterstitalID : adUnitSettings.AdinterstitalIds.AdInterstitalID;
    DestroyInterstitialAd();
    begin_request();
    // Captured by value in the callbacks below, so each keeps the number of the request it was
    // made for after interstitial_request_ has moved on.
    const Request request = interstitial_request_ = next_request_;
    interstitialAd = std::make_unique<InterstitialAd>(*s, unit);
    interstitialAd->on_loaded(scope_.wrap([this, request](const AdEvent&) {
        post([this, request] {
            log("Interstitial ad loaded.");
            post([this, request] { start_routine(Show_InterstitialAd(true, request)); });
        });
    }));
    interstitialAd->on_failed_to_load(scope_.wrap([this, request](const AdError& e) {
        post([this, request, e] {
            log("Handle Interstitial Ad Loaded Failed received " + e.to_string());
            start_routine(Show_InterstitialAd(false, request));
        });
    }));
    interstitialAd->on_closed(scope_.wrap([this, request](const AdEvent&) {
        post([this, request] {
            log("Handle Ad Closed event received ");
            show_loading_for(request, false);
        });
    }));
    interstitialAd->load(plain_request());
}

Routine AdsManager::Show_InterstitialAd(bool Check, Request request) {
    if (interstitialAd && interstitialAd->is_loaded() && Check) {
        co_await wait_real_seconds(kInterstitialTiming.show_after);
        // Whatever is held now; a removal or a newer request in between leaves nothing of
        // this one to show.
        if (interstitialAd && interstitialAd->is_loaded()) interstitialAd->show();
    } else {
        set_not_available(request);
        co_await wait_real_seconds(kInterstitialTiming.not_available_for);
    }
    // Both branches end here, so the overlay comes down whether the ad was shown, failed to load
    // or vanished during the wait. The closed callback may ask again, which changes nothing.
    show_loading_for(request, false);
}

void AdsManager::DestroyInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->destroy();
    interstitialAd.reset();
}

// ---- rewarded ----

void AdsManager::ShowRewardedVideoAd() {
    // Ad removal is deliberately absent from this check: the player asks for this ad in exchange
    // for a reward.
    if (!InternetStatus() || !sdk()) return;
    // The offer the player pressed is the one that pays, whatever panels open or close
    // before the reward comes.
    rewarded_offer_ = ShowRewardedAd::instance ? ShowRewardedAd::instance->RewardType : "";
    LoadRewardedAd();
    show_loading_for(rewarded_request_, true);
}

void AdsManager::LoadRewardedAd() {
    if (!InternetStatus()) return;
    MobileAds* s = sdk();
    if (!s) return;
    const std::string unit = isTestAds ? TestRewardedID : adUnitSettings.AdRewardedIds.AdRewardedID;
    if (RewardedAd) {
        RewardedAd->destroy();
        RewardedAd.reset();
    }
    begin_request();
    const Request request = rewarded_request_ = next_request_;
    // Each new request may pay once, so the mark left by the previous one is cleared here.
    rewarded_paid_ = false;
    // The fl:: is needed because the member RewardedAd hides the class of the same name inside
    // this function.
    RewardedAd = std::make_unique<fl::RewardedAd>(*s, unit);
    RewardedAd->on_loaded(scope_.wrap([this, request](const AdEvent&) {
        post([this, request] {
            log("Rewarded ad loaded.");
            start_rewarded_routine(request);
        });
    }));
    RewardedAd->on_failed_to_load(scope_.wrap([this, request](const AdError& e) {
        post([this, request, e] {
            log("Rewarded ad failed to load an ad with error : " + e.to_string());
            start_rewarded_routine(request);
        });
    }));
    RewardedAd->on_closed(scope_.wrap([this, request](const AdEvent&) {
        post([this, request] {
            start_rewarded_routine(request);
            log("Handle Ad OnAdClosed event received");
        });
    }));
    RewardedAd->on_user_earned_reward(scope_.wrap([this, request](const Reward&) {
        post([this, request] {
            start_rewarded_routine(request);
            // A reward from a replaced request pays nothing: if request 5 reports after request 6
            // has begun, 5 no longer equals rewarded_request_, and rewarded_offer_ may already
            // name another offer.
            if (request == rewarded_request_) GiveRewardedNoCallBack();
        });
    }));
    RewardedAd->load(plain_request());
}

void AdsManager::start_rewarded_routine(Request request) {
    start_routine(Show_RewardedAd(false, request));
}

// Decides by is_loaded() alone, which is why the loaded, failed, closed and reward events can all
// start it. The ad is tested again after the wait because it may have been replaced meanwhile.
Routine AdsManager::Show_RewardedAd(bool /*Check*/, Request request) {
    if (RewardedAd && RewardedAd->is_loaded()) {
        co_await wait_real_seconds(kRewardedTiming.show_after);
        if (RewardedAd && RewardedAd->is_loaded()) RewardedAd->show();
    } else {
        set_not_available(request);
        co_await wait_real_seconds(kRewardedTiming.not_available_for);
    }
    show_loading_for(request, false);
}

void AdsManager::GiveRewardedNoCallBack() {
    // Once per request: a reward event is the player's one payment for that offer.
    if (rewarded_paid_) return;
    // Marked before paying, so a call that came back here from inside pay would return early
    // instead of paying twice.
    rewarded_paid_ = true;
    ShowRewardedAd::pay(rewarded_offer_);
}

// ---- app-open ----

void AdsManager::LoadOpenAd() {
    MobileAds* s = sdk();
    if (!s) return;
    AppOpenAd::load(
        *s, OpenAdUnitID, ScreenOrientation::LandscapeLeft, plain_request(),
        scope_.wrap([this](std::shared_ptr<AppOpenAd> loaded, std::optional<AdError> error) {
            // The loaded ad is shared, so the queued task keeps it alive until the main thread
            // stores it in ad.
            post([this, loaded = std::move(loaded), error] {
                if (error) {
                    // On failure ad is left as it was, so one loaded earlier can still be shown.
                    log("Failed to load the ad. (reason: " + error->message() + ")");
                    return;
                }
                ad = loaded;
            });
        }));
}

void AdsManager::ShowAdIfAvailable() {
    // Does nothing until a load has succeeded; it neither waits for one nor starts one.
    if (ad) ad->show();
}

// ---- links and quit ----

void AdsManager::RateUs() {
    // The link buttons share InternetStatus with the ads, so they also do nothing on a device
    // below the memory floor.
    if (InternetStatus()) runtime().app().open_url(Links.RateUsLink);
}
void AdsManager::MoreGames() {
    if (InternetStatus()) runtime().app().open_url(Links.MoreGamesLink);
}
void AdsManager::PrivacyPolicy() {
    if (InternetStatus()) runtime().app().open_url(Links.PrivacyLink);
}
void AdsManager::ExitGame() {
    runtime().quit();
}

}  // namespace fl
