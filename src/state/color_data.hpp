#pragma once

#include <vector>

#include "engine/color.hpp"

namespace fl {

// An authored palette; kept for asset compatibility, read by no behaviour.
struct ColorData {
    std::vector<Color> colors;
};

}  // namespace fl
