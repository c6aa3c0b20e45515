#pragma once
#include <string_view>

namespace fl {

// What kind of ad a unit serves. A banner unit serves banner views of every size.
enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };

constexpr std::string_view format_name(AdFormat f) {
    switch (f) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "app_open";
    }
    return "banner";
}

}  // namespace fl
