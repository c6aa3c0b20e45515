#pragma once
// The one rule for adding to a stored total ("TotalCash", "score"): the store holds 32-bit
// integers, so a sum stops at the ends of that range instead of wrapping a fortune into a debt.
#include <cstdint>
#include <limits>
#include <string>

#include "engine/preference_store.hpp"

namespace fl {

constexpr std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// Adds `amount` to the integer under `key` by that rule, stores it and returns it.
inline std::int32_t add_to_stored(PreferenceStore& prefs, const std::string& key,
                                  std::int32_t amount) {
    const std::int32_t total = saturating_add(prefs.get_int(key), amount);
    prefs.set_int(key, total);
    return total;
}

}  // namespace fl
