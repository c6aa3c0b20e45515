/*
 * A fixed table ties each known unit id to one format, and both lookups scan it from the top.
 * AdsCore asks format_of before it answers a load, so an id without a row here cannot be served.
 */
#include "platform/ads/ad_units.hpp"

#include <array>
#include <utility>

namespace fl {

namespace {

struct Unit {
    std::string_view id;
    AdFormat format;
    bool test;
};

constexpr std::array kUnits{
    Unit{"fareline-house/test/banner", AdFormat::Banner, true},
    Unit{"fareline-house/test/interstitial", AdFormat::Interstitial, true},
    Unit{"fareline-house/test/rewarded", AdFormat::Rewarded, true},
    Unit{"fareline-house/test/app-open", AdFormat::AppOpen, true},
    Unit{AdUnits::kLiveBanner, AdFormat::Banner, false},
    Unit{AdUnits::kLiveMediumRectangle, AdFormat::Banner, false},
    Unit{AdUnits::kLiveInterstitial, AdFormat::Interstitial, false},
    Unit{AdUnits::kLiveRewarded, AdFormat::Rewarded, false},
    Unit{AdUnits::kLiveAppOpen, AdFormat::AppOpen, false},
};

}  // namespace

std::string_view AdUnits::test_unit(AdFormat format) {
    for (const Unit& u : kUnits)
        if (u.test && u.format == format) return u.id;
    // Reached only when no test row has the format; the first row is then the fallback, so it
    // should stay a test unit.
    return kUnits[0].id;
}

std::optional<AdFormat> AdUnits::format_of(std::string_view unit_id) {
    for (const Unit& u : kUnits)
        if (u.id == unit_id) return u.format;
    return std::nullopt;
}

}  // namespace fl
