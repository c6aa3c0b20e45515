// The ad lab and the components that place ads on panels, in scene files.
#include "ads/ads_manager.hpp"
#include "ads/show_banner_ads.hpp"
#include "ads/show_medium_rectangle.hpp"
#include "ads/show_panel_interstitial_ad.hpp"
#include "ads/show_rewarded_ad.hpp"
#include "engine/text.hpp"
#include "scenes/ad_lab.hpp"
#include "scenes/game_registry.hpp"

namespace fl {

void register_ads_components(ComponentRegistry& r) {
    // Its buttons are named after what they show, and so are their handlers.
    r.add<AdLab>("AdLab")
        .field("log_text", &AdLab::log_text)
        .field("consent_text", &AdLab::consent_text)
        .handler("BannerButton", &AdLab::ShowBanner)
        .handler("SmartBannerButton", &AdLab::ShowSmartBanner)
        .handler("AdaptiveBannerButton", &AdLab::ShowAdaptiveBanner)
        .handler("MediumRectangleButton", &AdLab::ShowMediumRectangle)
        .handler("HideBannersButton", &AdLab::HideBanners)
        .handler("InterstitialButton", &AdLab::ShowInterstitial)
        .handler("RewardedButton", &AdLab::ShowRewarded)
        .handler("AppOpenButton", &AdLab::ShowAppOpen)
        .handler("ConsentButton", &AdLab::RunConsentForm)
        .handler("ResetConsentButton", &AdLab::ResetConsent);
    r.add<ShowBannerAds>("ShowBannerAds")
        .field("_BannerPosition", &ShowBannerAds::_BannerPosition)
        .field("HideAds", &ShowBannerAds::HideAds)
        .handler("ShowBanner", &ShowBannerAds::ShowBanner);
    r.add<ShowRewardedAd>("ShowRewardedAd")
        .field("RewardType", &ShowRewardedAd::RewardType)
        .handler("ShowAd", &ShowRewardedAd::ShowAd)
        .handler("GiveUserReWard", &ShowRewardedAd::GiveUserReWard);
    r.add<ShowMediumRectangle>("ShowMediumRectangle")
        .field("AdsPosition", &ShowMediumRectangle::AdsPosition);
    r.add<Show_Panel_InterstitialAd>("Show_Panel_InterstitialAd");
}

}  // namespace fl
