#pragma once

#include <cstdint>
#include <string>

#include "engine/math.hpp"

namespace fl {

// A paint colour offered for one taxi.
struct MColor {
    std::string name;
    std::int32_t id = 0;
    float colorPrice = 0;
    bool purchased = false;
    bool unlocked = false;
    bool equiped = false;
    Vec4 color{1, 1, 1, 1};  // red, green, blue, alpha in x, y, z, w; each 0 to 1

    bool operator==(const MColor&) const = default;
};

}  // namespace fl
