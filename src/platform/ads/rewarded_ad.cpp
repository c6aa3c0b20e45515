/*
 * Sets up a landscape full-screen ad of the rewarded format and stores its reward handler in the
 * slot beside the shared handlers.
 */
#include "platform/ads/rewarded_ad.hpp"

#include "platform/ads/ad_slot.hpp"

namespace fl {

RewardedAd::RewardedAd(MobileAds& ads, std::string unit_id)
    : FullScreenAd(ads, AdFormat::Rewarded, std::move(unit_id), ScreenOrientation::LandscapeLeft) {}

void RewardedAd::on_user_earned_reward(std::function<void(const Reward&)> handler) {
    slot_->set_handlers([&](AdSlot::Handlers& h) { h.reward = std::move(handler); });
}

}  // namespace fl
