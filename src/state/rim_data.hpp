#pragma once

#include <vector>

#include "state/rim.hpp"

namespace fl {

// An authored rim set; kept for asset compatibility, read by no behaviour.
struct RimData {
    std::vector<Rim> rim;
};

}  // namespace fl
