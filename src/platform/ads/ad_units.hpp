#pragma once
// The unit ids the house network answers: its published test application and test units,
// which test modes use, and the live units of this game, which the scenes carry. Any other
// id fails its load with an error that names it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/ad_format.hpp"

namespace fl {

class AdUnits {
  public:
    static constexpr std::string_view kTestAppId = "fareline-house~test-app";
    static constexpr std::string_view kLiveAppId = "fareline-house~net.fareline.taxi";

    static std::string_view test_unit(AdFormat format);
    // The live units: banner, medium rectangle (a banner unit), interstitial, rewarded,
    // app-open.
    static constexpr std::string_view kLiveBanner = "fareline-house/net.fareline.taxi/banner";
    static constexpr std::string_view kLiveMediumRectangle =
        "fareline-house/net.fareline.taxi/medium-rectangle";
    static constexpr std::string_view kLiveInterstitial =
        "fareline-house/net.fareline.taxi/interstitial";
    static constexpr std::string_view kLiveRewarded = "fareline-house/net.fareline.taxi/rewarded";
    static constexpr std::string_view kLiveAppOpen = "fareline-house/net.fareline.taxi/app-open";

    // The format a unit serves, or none for an id the network does not know.
    static std::optional<AdFormat> format_of(std::string_view unit_id);
};

}  // namespace fl
