#pragma once
// The knobs of the house network, for tests and for people trying the failure paths: fill
// rate and forced failures per format, latency, time-out, the order of a rewarded ad's
// reward and close, the consent geography, and how long full-screen ads keep the player.
// Read from "ad-network.json" in the data folder or a file given on the command line.
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ads/ad_format.hpp"

namespace fl {

class Log;

enum class ForcedFailure { None, NoFill, NetworkError, TimedOut };
enum class RewardOrder { RewardThenClose, CloseThenReward };
enum class ConsentGeography { NotEea, Eea };

class AdNetworkSettings {
  public:
    struct Format {
        double fill_rate = 1;
        ForcedFailure failure = ForcedFailure::None;
    };

    std::uint64_t seed = 1;
    // Seconds on the runtime's clock, drawn evenly between the two for each load.
    double latency_min = 0.2;
    double latency_max = 0.5;
    // A load with no answer by then fails as timed out.
    double timeout = 8;
    std::array<Format, 4> formats{};
    RewardOrder reward_order = RewardOrder::RewardThenClose;
    ConsentGeography geography = ConsentGeography::NotEea;
    double interstitial_close_delay = 3;
    double rewarded_duration = 10;

    const Format& format(AdFormat f) const { return formats[static_cast<std::size_t>(f)]; }
    Format& format(AdFormat f) { return formats[static_cast<std::size_t>(f)]; }

    // Throws std::runtime_error naming the field at fault.
    static AdNetworkSettings from_json(const nlohmann::json& j);
    // A missing optional file gives the defaults quietly; a missing required one, or a
    // malformed one, gives one log line and the defaults.
    static AdNetworkSettings load(const std::string& path, bool required, Log& log);
};

}  // namespace fl
