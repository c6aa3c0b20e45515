#pragma once
// What a scene sets on its ads manager: per format, whether it runs, where it sits and the live
// unit it asks for.
#include <string>

#include "ads/ad_positions.hpp"

namespace fl {

struct AdBannerIDs {
    bool IsShowBanner = false;
    BannerPosition BannerAdsPosition = BannerPosition::TopSmartBanner;
    std::string AdBannerID;
};

struct AdMediumRectangleIDs {
    bool IsShowMediumRectangleAds = false;
    MediumAdsPosition MediumRectanglePosition = MediumAdsPosition::BottomLeft;
    std::string AdMediumRectangleID;
};

struct AdAppOpenIDs {
    bool IsShowAppOpenAds = false;
    std::string AdAppOpenID;
};

struct AdInterstitalIDs {
    std::string AdInterstitalID;
};

struct AdRewardedIDs {
    std::string AdRewardedID;
};

struct AdUnitSettings {
    AdBannerIDs AdBannerIds;
    AdMediumRectangleIDs AdMediumRectangleIds;
    AdAppOpenIDs AdAppOpenIds;
    AdInterstitalIDs AdinterstitalIds;
    AdRewardedIDs AdRewardedIds;
};

}  // namespace fl
