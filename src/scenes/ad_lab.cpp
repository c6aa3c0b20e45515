/*
 * Requests test ads on demand, shows them once loaded, and reports each step in a short on-screen
 * log. The ad buttons follow one path: build the ad or ask for it, attach handlers wrapped in
 * scope_, load, and let the handlers report through post_note, which moves to the main thread
 * before note touches the panel. Consent runs as a chain of update, form load and show, and
 * refresh_consent rewrites the summary after the steps that can change it. Teardown cancels scope_
 * before the ads are released.
 */
#include "scenes/ad_lab.hpp"

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "platform/ads/ad_units.hpp"
#include "platform/ads/app_open_ad.hpp"
#include "platform/ads/banner_view.hpp"
#include "platform/ads/consent_form.hpp"
#include "platform/ads/consent_information.hpp"
#include "platform/ads/interstitial_ad.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/ads/rewarded_ad.hpp"
#include "platform/ads/tc_string_decoder.hpp"
#include "platform/ads/tcf_signals.hpp"

namespace fl {

namespace {

// The panel keeps six lines; a seventh pushes out the oldest.
constexpr std::size_t kLines = 6;

const char* status_name(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown:
            return "not yet determined";
        case ConsentStatus::NotRequired:
            return "not required";
        case ConsentStatus::Required:
            return "required";
        case ConsentStatus::Obtained:
            return "obtained";
    }
    return "";
}

std::string unit(AdFormat f) {
    return std::string(AdUnits::test_unit(f));
}

}  // namespace

// Defined here, where the ad classes are complete: the header only forward-declares them, and
// unique_ptr needs the full type to delete its object.
AdLab::AdLab() = default;
AdLab::~AdLab() = default;

// Looked up on each call instead of being stored; null when the run has no ad SDK, so callers test
// it first.
MobileAds* AdLab::ads() const {
    return MobileAds::of(runtime());
}

void AdLab::start() {
    if (!ads()) {
        note("No ad SDK in this run");
        return;
    }
    // The status handler goes through post_note because it may run off the main thread; it adds
    // one line per adapter.
    ads()->initialize(scope_.wrap([this](const InitializationStatus& status) {
        for (const auto& [name, s] : status)
            post_note("Adapter " + name +
                      (s.state == AdapterState::Ready ? " is ready" : " is not ready"));
    }));
    refresh_consent();
}

void AdLab::on_destroy() {
    // Handlers first, so none is halfway through when the ads go.
    scope_.cancel();
    banner_.reset();
    medium_.reset();
    interstitial_.reset();
    rewarded_.reset();
    // The app-open ad and the form are shared, so these resets drop only this object's reference.
    app_open_.reset();
    form_.reset();
}

void AdLab::note(const std::string& line) {
    runtime().log().info("AdLab: " + line);
    lines_.push_back(line);
    while (lines_.size() > kLines) lines_.pop_front();
    // Without a panel the line has still gone to the runtime log and the history.
    if (!log_text) return;
    std::string all;
    // The separator goes before every line but the first, so "a" and "b" join as "a\nb" with no
    // stray line break at the end.
    for (const auto& l : lines_) all += (all.empty() ? "" : "\n") + l;
    log_text->text = all;
}

void AdLab::post_note(const std::string& line) {
    // The line is captured by value, since the caller's string may be gone when the posted step
    // runs. With no SDK there is nothing to post through and the line is dropped.
    if (MobileAds* sdk = ads()) sdk->post_to_main(scope_.wrap([this, line] { note(line); }));
}

void AdLab::banner(std::unique_ptr<BannerView>& slot, const char* what, int size, int position) {
    if (!ads()) return;
    // The size argument indexes this array unchecked, so it must be 0 to 3 and the order here must
    // match the numbers the Show methods pass.
    const AdSize sizes[] = {AdSize::banner(), AdSize::smart_banner(),
                            AdSize::anchored_adaptive_landscape(AdSize::kFullWidth),
                            AdSize::medium_rectangle()};
    // Emptied first so that the old banner is destroyed before the new one is constructed;
    // assignment alone would have both alive for a moment.
    slot.reset();
    slot = std::make_unique<BannerView>(*ads(), unit(AdFormat::Banner), sizes[size],
                                        static_cast<AdPosition>(position));
    std::string name = what;
    // Handlers are attached before load, so no result can arrive unheard. They copy the name
    // because they outlive this call.
    slot->on_loaded(scope_.wrap(
        [this, name](const AdEvent& e) { post_note(name + " loaded " + e.response_id); }));
    slot->on_failed_to_load(scope_.wrap(
        [this, name](const AdError& e) { post_note(name + " failed: " + e.message()); }));
    slot->load(AdRequest::Builder().build());
    note(name + " requested");
}

void AdLab::ShowBanner() {
    banner(banner_, "Banner", 0, static_cast<int>(AdPosition::Bottom));
}
void AdLab::ShowSmartBanner() {
    banner(banner_, "Smart banner", 1, static_cast<int>(AdPosition::Top));
}
void AdLab::ShowAdaptiveBanner() {
    banner(banner_, "Adaptive banner", 2, static_cast<int>(AdPosition::Bottom));
}
// Uses its own slot, so it can be up together with a banner; the other three sizes share banner_
// and replace one another.
void AdLab::ShowMediumRectangle() {
    banner(medium_, "Medium rectangle", 3, static_cast<int>(AdPosition::TopRight));
}

// Hiding keeps the objects in their slots; the next Show call destroys and rebuilds the one it
// uses.
void AdLab::HideBanners() {
    if (banner_) banner_->hide();
    if (medium_) medium_->hide();
    note("Banners hidden");
}

void AdLab::ShowInterstitial() {
    if (!ads()) return;
    interstitial_ = std::make_unique<InterstitialAd>(*ads(), unit(AdFormat::Interstitial));
    InterstitialAd* ad = interstitial_.get();
    ad->on_loaded(scope_.wrap([this, ad](const AdEvent&) {
        post_note("Interstitial loaded");
        // Shown from the main thread, as the game shows its ads.
        ads()->post_to_main(scope_.wrap([this, ad] {
            // Another press may have replaced the ad between loading and this step. The raw
            // pointer is therefore only compared with the current ad, and used just when they
            // match.
            if (interstitial_.get() == ad) ad->show();
        }));
    }));
    ad->on_failed_to_load(scope_.wrap(
        [this](const AdError& e) { post_note("Interstitial failed: " + e.message()); }));
    ad->on_closed(scope_.wrap([this](const AdEvent&) { post_note("Interstitial closed"); }));
    ad->load(AdRequest::Builder().build());
    note("Interstitial requested");
}

void AdLab::ShowRewarded() {
    if (!ads()) return;
    rewarded_ = std::make_unique<RewardedAd>(*ads(), unit(AdFormat::Rewarded));
    RewardedAd* ad = rewarded_.get();
    ad->on_loaded(scope_.wrap([this, ad](const AdEvent&) {
        post_note("Rewarded loaded");
        // Same hand-over as the interstitial: show on the main thread, and only if this is still
        // the current ad.
        ads()->post_to_main(scope_.wrap([this, ad] {
            if (rewarded_.get() == ad) ad->show();
        }));
    }));
    ad->on_failed_to_load(
        scope_.wrap([this](const AdError& e) { post_note("Rewarded failed: " + e.message()); }));
    ad->on_user_earned_reward(
        scope_.wrap([this](const Reward& r) { post_note("Reward earned " + r.to_string()); }));
    ad->on_closed(scope_.wrap([this](const AdEvent&) { post_note("Rewarded closed"); }));
    ad->load(AdRequest::Builder().build());
    note("Rewarded requested");
}

void AdLab::ShowAppOpen() {
    if (!ads()) return;
    app_open_.reset();
    // Here the ad object comes from the callback, not from a constructor. Capturing the shared
    // pointer keeps it alive until the main-thread step stores it in app_open_.
    AppOpenAd::load(
        *ads(), unit(AdFormat::AppOpen), ScreenOrientation::LandscapeLeft,
        AdRequest::Builder().build(),
        scope_.wrap([this](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
            if (error) return post_note("App-open failed: " + error->message());
            post_note("App-open loaded");
            ads()->post_to_main(scope_.wrap([this, ad] {
                app_open_ = ad;
                app_open_->on_closed(
                    scope_.wrap([this](const AdEvent&) { post_note("App-open closed"); }));
                app_open_->show();
            }));
        }));
    note("App-open requested");
}

void AdLab::RunConsentForm() {
    MobileAds* sdk = ads();
    if (!sdk) return;
    note("Consent: updating");
    sdk->consent().update({}, scope_.wrap([this](std::optional<AdError> error) {
        // Refreshed before the error check, so the summary is current even when the update fails.
        // These handlers call note directly and so rely on running on the main thread.
        refresh_consent();
        if (error) return note("Consent update failed: " + error->message());
        if (!ads()->consent().is_consent_form_available()) return note("No consent form");
        ConsentForm::load(*ads(), scope_.wrap([this](std::shared_ptr<ConsentForm> form,
                                                     std::optional<AdError> e) {
            if (e) return note("Form failed to load: " + e->message());
            // Must be stored before show_consent, which dereferences form_ without a test.
            form_ = form;
            show_consent();
        }));
    }));
}

void AdLab::show_consent() {
    note("Consent form shown");
    form_->show(scope_.wrap([this](std::optional<AdError> error) {
        if (error) return note("Form error: " + error->message());
        note("Consent form answered");
        refresh_consent();
    }));
}

void AdLab::ResetConsent() {
    if (!ads()) return;
    ads()->consent().reset();
    note("Consent forgotten");
    refresh_consent();
}

void AdLab::refresh_consent() {
    MobileAds* sdk = ads();
    if (!consent_text || !sdk) return;
    const auto& s = sdk->settings();
    std::string text = std::string("Geography: ") +
                       (s.geography == ConsentGeography::Eea ? "EEA" : "not EEA") +
                       "   Status: " + status_name(sdk->consent().consent_status());
    // Read from the stored preferences, not from the SDK; when it is empty the summary ends after
    // the status.
    std::string stored = runtime().prefs().get_string("IABTCF_TCString");
    if (!stored.empty()) {
        std::string why;
        if (auto t = TcStringDecoder::decode(stored, &why)) {
            std::string purposes;
            // Purposes are numbered from 1 while the array starts at 0: entries 0 and 2 set give
            // "1,3".
            for (int i = 0; i < TcfSignals::kPurposeCount; ++i)
                if (t->purpose_consents[static_cast<std::size_t>(i)])
                    purposes += (purposes.empty() ? "" : ",") + std::to_string(i + 1);
            text += "\nTC string: " + stored +
                    "\nPurposes consented: " + (purposes.empty() ? "none" : purposes);
        } else {
            text += "\nStored TC string does not decode: " + why;
        }
    }
    consent_text->text = text;
}

}  // namespace fl
