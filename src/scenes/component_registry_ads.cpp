// The ad lab and the components that place ads on panels, in scene files.
#include "ads/ads_manager.hpp"
#include "ads/ads_manager_simple.hpp"
#include "ads/show_banner_ads.hpp"
#include "ads/show_medium_rectangle.hpp"
#include "ads/show_panel_interstitial_ad.hpp"
#include "ads/show_rewarded_ad.hpp"
#include "engine/text.hpp"
#include "scenes/ad_lab.hpp"
#include "scenes/game_registry.hpp"

namespace fl {

namespace {
// NamesOf is handed the names and nothing else, so a name's place in the list is what ties it to
// an enumerator. Keep these lists in the order of their enums, and add a name wherever an
// enumerator is added.
constexpr const char* kAdTypes[] = {"TestAds", "LiveAds"};
constexpr const char* kAdPriorities[] = {"Primary", "Secondary"};
constexpr const char* kAdPositions[] = {"Top",        "Bottom",      "TopLeft", "TopRight",
                                        "BottomLeft", "BottomRight", "Center"};
}  // namespace

// C++ wants a specialisation declared before any code that would instantiate the general template,
// so these stand ahead of the registration, and outside the unnamed namespace because they belong
// with their template in fl.
template <>
struct EnumNames<AdType> : NamesOf<kAdTypes> {};
template <>
struct EnumNames<AdPriority> : NamesOf<kAdPriorities> {};
template <>
struct EnumNames<AdPosition> : NamesOf<kAdPositions> {};

// The strings are the spellings used in scene files, odd ones such as netInterstitalId included;
// correcting one here would leave files that hold the old spelling unmatched.
void register_ads_components(ComponentRegistry& r) {
    r.add<AdsManager_Simple>("AdsManager_Simple")
        .field("adType", &AdsManager_Simple::adType)
        .field("adPriority", &AdsManager_Simple::adPriority)
        .field("bannerPosition", &AdsManager_Simple::bannerPosition)
        .field("BigBannerPosition", &AdsManager_Simple::BigBannerPosition)
        .field("netInterstitalId", &AdsManager_Simple::netInterstitalId)
        .field("netBannerId", &AdsManager_Simple::netBannerId)
        .field("netBannerMediumId", &AdsManager_Simple::netBannerMediumId)
        .field("netRewardedId", &AdsManager_Simple::netRewardedId)
        .field("OpenAdUnitID", &AdsManager_Simple::OpenAdUnitID)
        .field("appID", &AdsManager_Simple::appID);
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
    // The field calls are data that a file sets, while a handler is a method that a button's press
    // can name as its target.
    r.add<ShowBannerAds>("ShowBannerAds")
        .field("_BannerPosition", &ShowBannerAds::_BannerPosition)
        .field("HideAds", &ShowBannerAds::HideAds)
        .handler("ShowBanner", &ShowBannerAds::ShowBanner);
    // GiveUserReWard is registered beside ShowAd, so a file can wire a press straight to either of
    // them.
    r.add<ShowRewardedAd>("ShowRewardedAd")
        .field("RewardType", &ShowRewardedAd::RewardType)
        .handler("ShowAd", &ShowRewardedAd::ShowAd)
        .handler("GiveUserReWard", &ShowRewardedAd::GiveUserReWard);
    r.add<ShowMediumRectangle>("ShowMediumRectangle")
        .field("AdsPosition", &ShowMediumRectangle::AdsPosition);
    // Registered by name alone: it has no fields or handlers here, so a file can only say that the
    // component is present.
    r.add<Show_Panel_InterstitialAd>("Show_Panel_InterstitialAd");
}

}  // namespace fl
