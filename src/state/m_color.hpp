#pragma once

#include <cstdint>
#include <string>

#include "engine/color.hpp"

namespace fl {

// A paint colour offered for one taxi.
struct MColor {
    std::string name;
    std::int32_t id = 0;
    float colorPrice = 0;
    bool purchased = false;
    bool unlocked = false;
    bool equiped = false;
    Color color;  // put on the taxi's body material

    bool operator==(const MColor&) const = default;
};

}  // namespace fl
