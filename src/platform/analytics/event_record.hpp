#pragma once
// One kept analytics event, as the store holds it.
#include <cstdint>
#include <string>

namespace fl {

struct EventRecord {
    std::int64_t time_ms = 0;  // Unix time in milliseconds (UTC)
    std::string session;
    std::string event;
    std::string params = "{}";   // a JSON object
    std::string context = "{}";  // a JSON object: scene, levelNumber
};

}  // namespace fl
