#pragma once
// The house network's promotions, one file per format (assets/ads/<format>.json). A file that
// is missing or malformed gives one log line naming the file, the entry and the field, and
// the format falls back to the network's built-in promotion.
#include <array>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ads/ad_creative.hpp"
#include "platform/ads/ad_format.hpp"

namespace fl {

class Log;

class CreativeLibrary {
  public:
    CreativeLibrary();  // the built-in promotions only
    static CreativeLibrary load(const std::string& dir, Log& log);

    // Throws std::runtime_error naming the entry and field at fault.
    static std::vector<AdCreative> parse(const nlohmann::json& j);

    const std::vector<AdCreative>& of(AdFormat f) const {
        return creatives_[static_cast<std::size_t>(f)];
    }
    // Stable for a given number: the network picks with its seeded generator.
    const AdCreative& pick(AdFormat f, std::uint64_t n) const;

  private:
    std::array<std::vector<AdCreative>, 4> creatives_;
};

}  // namespace fl
