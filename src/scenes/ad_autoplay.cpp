#include "scenes/ad_autoplay.hpp"

#include "ads/ads_manager.hpp"
#include "engine/runtime.hpp"
#include "platform/ads/ad_format.hpp"
#include "platform/ads/ad_network_settings.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/mobile_ads.hpp"

namespace fl {

namespace {
// An offer has come to nothing once neither the overlay nor an ad has been up for this long
// (the overlay goes down the frame before the ad comes up).
constexpr int kQuietTicks = 3;
constexpr double kSettle = 0.5;
}  // namespace

void AdAutoplay::offer_taken() {
    offer_ = true;
    offer_started_ = rt_.time().unscaled_time;
    quiet_ticks_ = 0;
}

bool AdAutoplay::reward_paid_on_screen() const {
    MobileAds* sdk = MobileAds::of(rt_);
    if (!sdk) return false;
    for (const AdScreen::DrawItem& d : sdk->screen().draw_list())
        if (d.kind == AdScreen::DrawItem::Kind::Text && d.text == "Reward earned") return true;
    // A network that reports the reward only on closing shows no label: the video has
    // played out by then.
    return rewarded_seen_at_ >= 0 &&
           rt_.time().unscaled_time - rewarded_seen_at_ > sdk->settings().rewarded_duration + 0.5;
}

void AdAutoplay::tick() {
    busy_ = false;
    MobileAds* sdk = MobileAds::of(rt_);
    if (!sdk) {
        offer_ = false;
        return;
    }
    AdScreen& screen = sdk->screen();
    const double now = rt_.time().unscaled_time;
    if (screen.form_showing()) {
        busy_ = true;
        quiet_ticks_ = 0;
        screen.tap("ConsentAccept");
        return;
    }
    if (auto format = screen.full_screen_format()) {
        busy_ = true;
        quiet_ticks_ = 0;
        if (*format == AdFormat::Rewarded) {
            if (rewarded_seen_at_ < 0) rewarded_seen_at_ = now;
            if (!reward_paid_on_screen()) return;
        }
        if (screen.tap("AdClose")) rewarded_seen_at_ = -1;
        return;
    }
    rewarded_seen_at_ = -1;
    if (!offer_) return;
    const bool overlay = AdsManager::Instance && AdsManager::Instance->loading_shown();
    quiet_ticks_ = overlay ? 0 : quiet_ticks_ + 1;
    if ((now - offer_started_ >= kSettle && quiet_ticks_ >= kQuietTicks) ||
        now - offer_started_ > kOfferTimeout) {
        offer_ = false;
        return;
    }
    busy_ = true;
}

}  // namespace fl
