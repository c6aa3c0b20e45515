#pragma once
// Where the scenes put banners and the medium rectangle. Only a value's name crosses from a
// trigger component to the manager, so both keep exactly these names.
#include <optional>
#include <string_view>

namespace fl {

enum class BannerPosition {
    TopSmartBanner = 0,
    BottomSmartBanner = 1,
    TopCenter = 2,
    TopRight = 3,
    TopLeft = 4,
    BottomCenter = 5,
    BottomRight = 6,
    BottomLeft = 7,
    AdaptiveTop = 8,
    AdaptiveBottom = 9,
};

enum class MediumAdsPosition { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

std::string_view banner_position_name(BannerPosition p);

}  // namespace fl
