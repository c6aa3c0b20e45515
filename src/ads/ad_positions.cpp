/*
 * Names a BannerPosition by using its value as an index into kNames, kept in enum order; a value
 * outside the table gives an empty name.
 */
#include "ads/ad_positions.hpp"

#include <array>

namespace fl {

std::string_view banner_position_name(BannerPosition p) {
    static constexpr std::array<std::string_view, 10> kNames{
        "TopSmartBanner", "BottomSmartBanner", "TopCenter",  "TopRight",    "TopLeft",
        "BottomCenter",   "BottomRight",       "BottomLeft", "AdaptiveTop", "AdaptiveBottom"};
    auto i = static_cast<std::size_t>(p);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

}  // namespace fl
