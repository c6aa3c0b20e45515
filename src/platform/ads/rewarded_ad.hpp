#pragma once
// A full-screen ad that plays for a fixed time with a countdown and then reports the reward
// earned; closed early, it pays nothing.
#include "platform/ads/full_screen_ad.hpp"

namespace fl {

class RewardedAd : public FullScreenAd {
  public:
    RewardedAd(MobileAds& ads, std::string unit_id);
    void on_user_earned_reward(std::function<void(const Reward&)> handler);
};

}  // namespace fl
