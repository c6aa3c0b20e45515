#pragma once
// Reads the core segment of a version 2 consent string back into its fields, as any reader
// of the format does: bit fields and ranges of vendors, publisher restrictions skipped over.
// A string that is not one gives nullopt and says why.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/tc_string.hpp"

namespace fl {

class TcStringDecoder {
  public:
    static std::optional<TcString> decode(std::string_view text, std::string* why = nullptr);
};

}  // namespace fl
