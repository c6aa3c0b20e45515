#pragma once

#include <cstdint>
#include <string>

namespace fl {

// A taxi sign; the sign on screen is the scene object at the same position.
struct RoofBoard {
    std::string name;
    std::int32_t id = 0;
    float price = 0;
    bool purchased = false;
    bool unlocked = false;
    bool equiped = false;

    bool operator==(const RoofBoard&) const = default;
};

}  // namespace fl
