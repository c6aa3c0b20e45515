// Feeds arbitrary text as the ad network's settings file. Refusal must be a standard
// exception; accepted settings stay within the ranges the network draws from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/ads/ad_network_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    try {
        const auto s = fl::AdNetworkSettings::from_json(j);
        if (!(s.latency_min >= 0 && s.latency_min <= s.latency_max)) std::abort();
        for (const auto& f : s.formats)
            if (!(f.fill_rate >= 0 && f.fill_rate <= 1)) std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
