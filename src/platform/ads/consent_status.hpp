#pragma once
#include <string>
#include <vector>

namespace fl {

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };

enum class DebugGeography { Disabled, Eea, NotEea };

// Honoured only on a device whose hashed id is listed, as on a phone.
struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> test_device_hashed_ids;
};

struct ConsentRequestParameters {
    bool tag_for_under_age_of_consent = false;
    ConsentDebugSettings debug_settings;
};

}  // namespace fl
