#pragma once
// What an ad event carries: which unit, which format, which response served it; and the
// reward of a rewarded ad. Both have a text form for logs.
#include <string>

namespace fl {

struct AdEvent {
    std::string unit_id;
    std::string format;
    std::string response_id;  // the creative that filled the request
    std::string to_string() const {
        return "{unit: " + unit_id + ", format: " + format + ", response: " + response_id + "}";
    }
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
    std::string to_string() const {
        return "{type: " + type + ", amount: " + std::to_string(static_cast<long long>(amount)) +
               "}";
    }
};

}  // namespace fl
