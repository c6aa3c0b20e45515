/*
 * Builds an AdError's log text, with the code as a number.
 */
#include "platform/ads/ad_error.hpp"

namespace fl {

std::string AdError::to_string() const {
    return "Code: " + std::to_string(static_cast<int>(code_)) + ", Message: " + message_ +
           ", Domain: " + domain_;
}

}  // namespace fl
