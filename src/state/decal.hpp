#pragma once

#include <cstdint>
#include <string>

namespace fl {

// A decal offered for one taxi; entry 0 of a taxi's list is "no decal".
struct Decal {
    std::string name;
    std::int32_t id = 0;
    float price = 0;
    bool purchased = false;
    bool unlocked = false;
    bool equiped = false;
    std::string texture;  // texture asset put on the body material; empty for "no decal"

    bool operator==(const Decal&) const = default;
};

}  // namespace fl
