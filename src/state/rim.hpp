#pragma once

#include <cstdint>
#include <string>

namespace fl {

// A rim offered for one taxi.
struct Rim {
    std::string name;
    std::int32_t id = 0;
    float price = 0;
    bool purchased = false;
    bool unlocked = false;
    std::string rimTexture;  // texture asset put on the wheel material

    bool operator==(const Rim&) const = default;
};

}  // namespace fl
