#pragma once
// A full-screen ad with a close button that comes up after a short delay.
#include "platform/ads/full_screen_ad.hpp"

namespace fl {

class InterstitialAd : public FullScreenAd {
  public:
    InterstitialAd(MobileAds& ads, std::string unit_id)
        : FullScreenAd(ads, AdFormat::Interstitial, std::move(unit_id),
                       ScreenOrientation::LandscapeLeft) {}
};

}  // namespace fl
