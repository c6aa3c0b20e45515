#pragma once
// Prices and balances as the platform writes a float by default: the shortest text that
// reads back as the same value, so a whole number shows without decimals.
#include <charconv>
#include <string>

namespace fl {

inline std::string float_text(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

}  // namespace fl
