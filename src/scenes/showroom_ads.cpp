/*
 * Handles the showroom's free coins and its exit, with an interstitial on the way out when one is
 * ready. Leave() either loads the next scene at once or waits, and the wait ends through the
 * closed event or, failing that, through update() once the screen has been uncovered for longer
 * than kCloseGrace. Both routes meet in go_on().
 */
#include "scenes/showroom_ads.hpp"

#include "ads/ads_manager_simple.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/text.hpp"
#include "garage/vehicle_selection.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "state/pref_keys.hpp"

namespace fl {

namespace {
double now(const Runtime& rt) {
    return rt.time().unscaled_time;
}
}  // namespace

void ShowroomAds::start() {
    AdsManager_Simple* m = AdsManager_Simple::Instance(runtime());
    if (!m) return;
    manager_ = m;
    paid_token_ = m->onRewardedVideoCompleteEvent.subscribe([this] { paid(); });
    closed_token_ = m->onInterstitialClosedEvent.subscribe([this] { closed(); });
}

void ShowroomAds::on_destroy() {
    // The manager outlives the showroom: nothing of this scene may be called after it.
    if (AdsManager_Simple* m = manager_.get()) {
        m->onRewardedVideoCompleteEvent.unsubscribe(paid_token_);
        m->onInterstitialClosedEvent.unsubscribe(closed_token_);
    }
    manager_.reset();
}

void ShowroomAds::leave(bool play) {
    if (leaving()) return;
    if (VehicleSelection* vs = showroom.get()) vs->undo_previews_and_save();
    const int level = runtime().prefs().get_int(std::string(keys::kLevelNumber));
    // Gameplay needs a stored level from 1 to 10; with 0 or 11 even a press on play goes to the
    // main menu.
    Leave(play && level >= 1 && level <= 10 ? "Gameplay" : "mainmenu");
}

void ShowroomAds::update() {
    if (note && note_until_ >= 0 && now(runtime()) >= note_until_) {
        note->game_object()->set_active(false);
        note_until_ = -1;
    }
    if (!waiting_) return;
    const MobileAds* sdk = MobileAds::of(runtime());
    if (sdk && sdk->screen().covered()) {
        // Restarted on each covered frame, so the grace time counts only from when the ad is off
        // the screen, however long it ran.
        uncovered_since_ = now(runtime());
    } else if (now(runtime()) - uncovered_since_ > kCloseGrace) {
        runtime().log().warning("Showroom: the interstitial never closed; leaving without it");
        go_on();
    }
}

void ShowroomAds::FreeCoins() {
    if (leaving_) return;
    AdsManager_Simple* m = manager_.get();
    // Read before ShowRewardedVideo(), so the note depends on what was loaded at the moment of the
    // press.
    const bool ready = m && m->adPriority == AdPriority::Primary && m->IsRewardedVideoLoaded();
    // With nothing loaded this starts a load for the next press.
    if (m) m->ShowRewardedVideo();
    if (ready || !note) return;
    note->game_object()->set_active(true);
    note_until_ = now(runtime()) + kNoteSeconds;
}

void ShowroomAds::paid() {
    VehicleSelection* vs = showroom.get();
    if (!vs) return;
    vs->currentCoins += kFreeCoins;
    runtime().log().info("Showroom: free coins paid, balance " +
                         std::to_string(static_cast<long long>(vs->currentCoins)));
    // Offers that the old balance could not cover become pressable.
    vs->UpdatePurchaseAndPlayButton();
    using Kind = VehicleSelection::Kind;
    if (vs->offering(Kind::Color)) vs->UpdateVehicleColor(vs->testColor);
    if (vs->offering(Kind::Rim)) vs->UpdateWheels(vs->testRim);
    if (vs->offering(Kind::Board)) vs->UpdateBoard(vs->testBoard);
    if (vs->offering(Kind::Decal)) vs->UpdateDecal(vs->testDecal);
}

// The first call wins: later ones cannot change the target scene or ask for a second ad.
void ShowroomAds::Leave(const std::string& scene) {
    if (leaving_) return;
    leaving_ = true;
    next_scene_ = scene;
    if (blocker) blocker->set_active(true);
    AdsManager_Simple* m = manager_.get();
    const MobileAds* sdk = MobileAds::of(runtime());
    // Only an ad that will show now is worth waiting for: a request with nothing loaded
    // shows nothing later by itself.
    if (m && m->adPriority == AdPriority::Primary && m->IsInterstitialLoaded() && sdk &&
        !sdk->screen().covered()) {
        // Set before the ad is requested, because closed() ignores the event unless waiting_ is
        // already true.
        waiting_ = true;
        uncovered_since_ = now(runtime());
        m->ShowInterstitialAds();
        return;
    }
    go_on();
}

void ShowroomAds::closed() {
    if (waiting_) go_on();
}

void ShowroomAds::go_on() {
    waiting_ = false;
    // Lets the scene load be requested only once, whichever route arrives first.
    if (gone_) return;
    gone_ = true;
    runtime().scenes().load(next_scene_);
}

}  // namespace fl
