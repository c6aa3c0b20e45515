/*
 * Lists the possible outcomes of the dependency check and gives each a fixed text for display or
 * logs.
 */
#pragma once
// What the analytics SDK's dependency check found.
#include <string_view>

namespace fl {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// Returns views of string literals, so the result stays valid for the whole run. A new enumerator
// needs its own case here, or it will read as UnavailableOther.
constexpr std::string_view to_string(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            // Leaves the switch for the shared return below, which also catches a value cast from
            // outside the enum.
            break;
    }
    return "UnavailableOther";
}

}  // namespace fl
