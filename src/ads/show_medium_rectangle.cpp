#include "ads/show_medium_rectangle.hpp"

#include "ads/ads_manager.hpp"

namespace fl {

void ShowMediumRectangle::on_enable() {
    AdsManager* m = AdsManager::Instance;
    // The banner switch decides here; the manager tests the rectangle's own switch.
    if (m && m->adUnitSettings.AdBannerIds.IsShowBanner) m->ShowMediumRectangleads();
}

void ShowMediumRectangle::on_disable() {
    if (AdsManager::Instance) AdsManager::Instance->HideMediumRectangleAd();
}

}  // namespace fl
