#pragma once
// What interstitial, rewarded and app-open ads share. One-shot: is_loaded() holds from a
// successful load until show(); a second show fails with a failed-to-show event. While it is
// on screen it covers the game until the player closes it. Handlers run on the SDK's worker
// thread; destroy (or the destructor) takes the ad away and silences them.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_error.hpp"
#include "platform/ads/ad_event.hpp"
#include "platform/ads/ad_format.hpp"
#include "platform/ads/ad_request.hpp"

namespace fl {

class AdsCore;
class AdSlot;
class MobileAds;

enum class ScreenOrientation { LandscapeLeft, LandscapeRight, Portrait };

class FullScreenAd {
  public:
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    void on_loaded(std::function<void(const AdEvent&)> handler);
    void on_failed_to_load(std::function<void(const AdError&)> handler);
    void on_opened(std::function<void(const AdEvent&)> handler);
    void on_closed(std::function<void(const AdEvent&)> handler);
    void on_failed_to_show(std::function<void(const AdError&)> handler);
    void on_clicked(std::function<void(const AdEvent&)> handler);

    void load(const AdRequest& request);
    bool is_loaded() const;
    void show();
    void destroy();

    AdFormat format() const { return format_; }
    const std::string& unit_id() const { return unit_id_; }
    ScreenOrientation orientation() const { return orientation_; }

  protected:
    FullScreenAd(MobileAds& ads, AdFormat format, std::string unit_id,
                 ScreenOrientation orientation);
    std::shared_ptr<AdsCore> core_;
    std::shared_ptr<AdSlot> slot_;

  private:
    AdFormat format_;
    std::string unit_id_;
    ScreenOrientation orientation_;
};

}  // namespace fl
