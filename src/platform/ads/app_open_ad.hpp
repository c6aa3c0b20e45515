#pragma once
// The ad shown when the game opens. It is loaded through a completion callback, which gets
// the loaded ad or the load error, on the SDK's worker thread.
#include <optional>

#include "platform/ads/full_screen_ad.hpp"

namespace fl {

class AppOpenAd : public FullScreenAd {
  public:
    using Loaded = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
    static void load(MobileAds& ads, std::string unit_id, ScreenOrientation orientation,
                     const AdRequest& request, Loaded done);

  private:
    AppOpenAd(MobileAds& ads, std::string unit_id, ScreenOrientation orientation)
        : FullScreenAd(ads, AdFormat::AppOpen, std::move(unit_id), orientation) {}
};

}  // namespace fl
