#pragma once
#include "ads/ad_positions.hpp"
#include "engine/behaviour.hpp"

namespace fl {

// On a panel: a banner at its position while the panel shows; with HideAds it goes when the
// panel closes, otherwise it stays.
class ShowBannerAds : public Behaviour {
  public:
    using BannerPosition = fl::BannerPosition;

    BannerPosition _BannerPosition = BannerPosition::TopSmartBanner;
    bool HideAds = false;

    static ShowBannerAds* instance;

    void on_enable() override;
    void on_disable() override;
    void ShowBanner();
};

}  // namespace fl
