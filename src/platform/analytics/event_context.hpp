#pragma once
// What the SDK attaches to every event it keeps, besides the session.
#include <cstdint>
#include <string>

namespace fl {

struct EventContext {
    std::string scene;              // the scene active when the event was logged
    std::int32_t level_number = 0;  // the stored "levelNumber" at that moment
};

}  // namespace fl
