// Feeds arbitrary text to the vehicle catalogue parser. Refusal must be a CatalogueError; an
// accepted catalogue must keep the promises the rest of the game indexes by.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "state/catalogue.hpp"
#include "state/catalogue_error.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto c = fl::Catalogue::parse(text, "fuzz");
        if (!c) std::abort();
        const auto n = static_cast<int>(c->cars.size());
        if (c->currentVehicle < 0 || c->currentVehicle >= n) std::abort();
        for (const auto& car : c->cars) {
            if (car.colorId < 0 || car.colorId >= static_cast<int>(car.colors.size())) std::abort();
            if (car.rimId < 0 || car.rimId >= static_cast<int>(car.rims.size())) std::abort();
            if (car.decalId < 0 || car.decalId >= static_cast<int>(car.decals.size())) std::abort();
            if (car.signId < 0 || car.signId >= static_cast<int>(car.roofBoards.size()))
                std::abort();
        }
    } catch (const fl::CatalogueError&) {
    }
    return 0;
}
