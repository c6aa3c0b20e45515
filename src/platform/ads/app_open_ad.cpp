#include "platform/ads/app_open_ad.hpp"

#include "platform/ads/ad_slot.hpp"

namespace fl {

void AppOpenAd::load(MobileAds& ads, std::string unit_id, ScreenOrientation orientation,
                     const AdRequest& request, Loaded done) {
    std::shared_ptr<AppOpenAd> ad(new AppOpenAd(ads, std::move(unit_id), orientation));
    // The load's own handlers hold the ad until it has answered, then let go of it, so the
    // caller owns it alone.
    auto settle = [](AdSlot& slot) {
        slot.set_handlers([](AdSlot::Handlers& h) {
            h.loaded = nullptr;
            h.failed_to_load = nullptr;
        });
    };
    ad->on_loaded([ad, done, settle](const AdEvent&) {
        auto keep = ad;
        settle(*keep->slot_);
        done(keep, std::nullopt);
    });
    ad->on_failed_to_load([ad, done, settle](const AdError& e) {
        auto keep = ad;
        settle(*keep->slot_);
        done(nullptr, e);
    });
    ad->FullScreenAd::load(request);
}

}  // namespace fl
