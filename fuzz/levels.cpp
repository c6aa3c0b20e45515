// Feeds arbitrary text as the level list over the authored city. Refusal must be a standard
// exception; an accepted list has its ten levels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include "engine/assets.hpp"
#include "memory_file.hpp"
#include "scenes/city_layout.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fl::fuzz::MemoryFile levels(data, size);
    try {
        const auto layout = fl::CityLayout::load(fl::asset_path("city.json"), levels.path());
        for (int n = 1; n <= fl::CityLayout::kLevels; ++n) (void)layout.level(n);
    } catch (const std::exception&) {
    }
    return 0;
}
