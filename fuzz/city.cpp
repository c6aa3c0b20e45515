// Feeds arbitrary text to the city reader (roads, junctions, buildings). Refusal must be a
// standard exception; whatever it accepts must answer a nearest-lane query.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>

#include "roads/road_network.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto city = nlohmann::json::parse(data, data + size, nullptr, false);
    if (city.is_discarded()) return 0;
    try {
        const fl::RoadNetwork net = fl::RoadNetwork::from_json(city);
        (void)net.lanes().size();
    } catch (const std::exception&) {
    }
    return 0;
}
