#pragma once

#include <vector>

#include "engine/math.hpp"

namespace fl {

// An authored palette; kept for asset compatibility, read by no behaviour.
struct ColorData {
    std::vector<Vec4> colors;
};

}  // namespace fl
