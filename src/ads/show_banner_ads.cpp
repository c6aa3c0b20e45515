/*
 * Without an ads manager, or with the banner switch off, enabling the panel requests nothing; the
 * position reaches the manager as a name, not as the enum value.
 */
#include "ads/show_banner_ads.hpp"

#include <string>

#include "ads/ads_manager.hpp"

namespace fl {

ShowBannerAds* ShowBannerAds::instance = nullptr;

void ShowBannerAds::on_enable() {
    instance = this;
    ShowBanner();
}

void ShowBannerAds::ShowBanner() {
    AdsManager* m = AdsManager::Instance;
    if (!m || !m->adUnitSettings.AdBannerIds.IsShowBanner) return;
    m->ShowBannerads(std::string(banner_position_name(_BannerPosition)));
}

void ShowBannerAds::on_disable() {
    if (AdsManager::Instance && HideAds) AdsManager::Instance->HideBannerAd();
    instance = nullptr;
}

}  // namespace fl
