#pragma once
// A banner or medium rectangle: created with its unit, size and position, it shows itself
// as soon as its ad has loaded unless it was hidden. Hide keeps the loaded ad, show brings
// it back, destroy (or the destructor) takes it off screen and silences its handlers.
// Handlers run on the SDK's worker thread.
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ad_error.hpp"
#include "platform/ads/ad_event.hpp"
#include "platform/ads/ad_position.hpp"
#include "platform/ads/ad_request.hpp"
#include "platform/ads/ad_size.hpp"

namespace fl {

class AdsCore;
class AdSlot;
class MobileAds;

class BannerView {
  public:
    BannerView(MobileAds& ads, std::string unit_id, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    void on_loaded(std::function<void(const AdEvent&)> handler);
    void on_failed_to_load(std::function<void(const AdError&)> handler);
    void on_clicked(std::function<void(const AdEvent&)> handler);

    void load(const AdRequest& request);
    void show();
    void hide();
    void destroy();

    bool is_loaded() const;
    // Loaded, not hidden, not destroyed: on screen.
    bool is_visible() const;
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }
    const std::string& unit_id() const { return unit_id_; }

  private:
    std::shared_ptr<AdsCore> core_;
    std::shared_ptr<AdSlot> slot_;
    std::string unit_id_;
    AdSize size_;
    AdPosition position_;
};

}  // namespace fl
