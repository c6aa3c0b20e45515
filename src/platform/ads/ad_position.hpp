/*
 * Gives each banner position a fixed lowercase name, usable in constant expressions.
 */
#pragma once
#include <string_view>

namespace fl {

// Where a banner view sits on the screen.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

constexpr std::string_view position_name(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top-left";
        case AdPosition::TopRight:
            return "top-right";
        case AdPosition::BottomLeft:
            return "bottom-left";
        case AdPosition::BottomRight:
            return "bottom-right";
        case AdPosition::Center:
            return "center";
    }
    // Reached only by a value outside the enum, such as a bad cast; leaving out a default lets
    // compilers warn about an unhandled position.
    return "top";
}

}  // namespace fl
