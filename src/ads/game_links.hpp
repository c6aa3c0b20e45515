#pragma once
#include <string>

namespace fl {

// The three pages the ads manager's buttons open.
struct GameLinks {
    std::string MoreGamesLink;
    std::string RateUsLink;
    std::string PrivacyLink;
};

}  // namespace fl
