#pragma once

#include <cstdint>
#include <vector>

#include "state/car.hpp"

namespace fl {

// The vehicle catalogue: the taxis in showroom order and the one being driven. A taxi is its
// position in `cars` everywhere in the game.
struct CarData {
    std::int32_t currentVehicle = 0;
    std::vector<Car> cars;

    bool operator==(const CarData&) const = default;
};

}  // namespace fl
