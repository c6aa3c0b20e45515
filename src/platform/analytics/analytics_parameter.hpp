#pragma once
// A named, typed value sent with an analytics event.
#include <cstdint>
#include <string>
#include <variant>

namespace fl {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::int64_t, double, std::string> value;
};

}  // namespace fl
