// Feeds arbitrary text as a file of ad creatives. Refusal must be a standard exception;
// accepted creatives have colours and picture shapes the painter can draw.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/ads/creative_library.hpp"

namespace {
bool drawable(const fl::Color& c) {
    return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    try {
        for (const auto& c : fl::CreativeLibrary::parse(j)) {
            if (!drawable(c.background) || !drawable(c.accent) || !drawable(c.ink)) std::abort();
            for (const auto& s : c.picture)
                if (!drawable(s.color) || !std::isfinite(s.x + s.y + s.w + s.h + s.r + s.radius))
                    std::abort();
        }
    } catch (const std::exception&) {
    }
    return 0;
}
