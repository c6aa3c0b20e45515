// Feeds arbitrary text to the handling table parser. Refusal must be a HandlingError; an
// accepted table must give every taxi a car that can be driven.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "vehicle/handling_error.hpp"
#include "vehicle/handling_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto table = fl::HandlingTable::parse(text, "fuzz");
        if (table.size() == 0) std::abort();
        for (std::size_t i = 0; i < table.size(); ++i) {
            const fl::RaycastCarTuning t = table.tuning(i);
            for (float v :
                 {t.mass, t.engine_force, t.brake_decel, t.friction_slip, t.top_speed, t.max_steer})
                if (!std::isfinite(v) || v <= 0) std::abort();
        }
    } catch (const fl::HandlingError&) {
    }
    return 0;
}
