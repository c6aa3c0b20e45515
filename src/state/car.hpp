#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/decal.hpp"
#include "state/m_color.hpp"
#include "state/rim.hpp"
#include "state/roof_board.hpp"

namespace fl {

// One taxi of the catalogue with its parts. The fitted ids are positions in its own lists.
struct Car {
    std::string name;
    bool purchased = false;
    bool equiped = false;
    std::int32_t id = 0;
    float price = 0;
    std::int32_t colorId = 0;
    std::int32_t decalId = 0;  // 0: no decal, the paint colour shows
    std::int32_t rimId = 0;
    std::int32_t signId = 0;
    std::vector<Rim> rims;
    std::vector<MColor> colors;
    std::vector<Decal> decals;
    std::vector<RoofBoard> roofBoards;

    bool operator==(const Car&) const = default;
};

}  // namespace fl
