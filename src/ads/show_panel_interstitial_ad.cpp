/*
 * Enabling the component requests an interstitial; without an ads manager nothing happens.
 */
#include "ads/show_panel_interstitial_ad.hpp"

#include "ads/ads_manager.hpp"

namespace fl {

void Show_Panel_InterstitialAd::on_enable() {
    if (AdsManager::Instance) AdsManager::Instance->ShowInterstitialAd();
}

}  // namespace fl
