/*
 * Reads the ad network's settings from JSON and checks them strictly. load handles the file and
 * from_json the contents: from_json starts from the default settings, overwrites those the JSON
 * names and throws through fail at the first bad one. load catches that, logs it and returns plain
 * defaults, so a file with one bad field has no effect at all.
 */
#include "platform/ads/ad_network_settings.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/log.hpp"

namespace fl {

namespace {

using json = nlohmann::json;

// Reports a bad setting, as in "field 'fill_rate.banner': needs a rate from 0 to 1". It never
// returns, so code after a call can count on the check having passed, and format_of needs no final
// return.
[[noreturn]] void fail(const std::string& field, const std::string& what) {
    throw std::runtime_error("field '" + field + "': " + what);
}

// Reads a duration from 0 to max, both included. Callers that cannot accept 0 test for it
// themselves.
double seconds(const json& v, const std::string& field, double max = 3600) {
    if (!v.is_number()) fail(field, "needs a number of seconds");
    double s = v.get<double>();
    if (!std::isfinite(s) || s < 0 || s > max) fail(field, "is out of range");
    return s;
}

// Compares with format_name, so the spelling in the settings is the one used elsewhere for the
// format, and case matters.
AdFormat format_of(const std::string& name, const std::string& field) {
    for (AdFormat f :
         {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen})
        if (format_name(f) == name) return f;
    fail(field, "no ad format named '" + name + "' (banner, interstitial, rewarded, app_open)");
}

}  // namespace

// Keys that are left out keep their defaults, while an unknown key is an error, so a misspelt
// setting does not go unnoticed.
AdNetworkSettings AdNetworkSettings::from_json(const json& j) {
    AdNetworkSettings s;
    if (!j.is_object()) fail("(top)", "needs an object");
    for (const auto& [key, v] : j.items()) {
        if (key == "seed") {
            // Negative numbers and fractions fail, and so does 1.0. A json value built in code
            // from a plain int counts as signed and fails too.
            if (!v.is_number_unsigned()) fail(key, "needs a whole number of 0 or more");
            s.seed = v.get<std::uint64_t>();
        } else if (key == "latency_seconds") {
            if (v.is_number()) {
                // A single number sets both ends of the range, so 2 means the same as [2, 2].
                s.latency_min = s.latency_max = seconds(v, key);
            } else if (v.is_array() && v.size() == 2) {
                s.latency_min = seconds(v[0], key);
                s.latency_max = seconds(v[1], key);
                if (s.latency_max < s.latency_min) fail(key, "needs [smallest, largest]");
            } else {
                fail(key, "needs seconds or [smallest, largest]");
            }
        } else if (key == "timeout_seconds") {
            s.timeout = seconds(v, key);
            if (s.timeout <= 0) fail(key, "must be more than 0");
        } else if (key == "fill_rate") {
            if (!v.is_object()) fail(key, "needs an object of format: rate");
            for (const auto& [name, rate] : v.items()) {
                std::string field = key + "." + name;
                AdFormat f = format_of(name, field);
                // Written as a negated range test so that NaN, for which both comparisons are
                // false, is refused as well.
                if (!rate.is_number() || !(rate.get<double>() >= 0 && rate.get<double>() <= 1))
                    fail(field, "needs a rate from 0 to 1");
                s.format(f).fill_rate = rate.get<double>();
            }
        } else if (key == "fail") {
            if (!v.is_object()) fail(key, "needs an object of format: failure");
            for (const auto& [name, how] : v.items()) {
                std::string field = key + "." + name;
                AdFormat f = format_of(name, field);
                // These words must match exactly in lower case, unlike the region below.
                std::string h = how.is_string() ? how.get<std::string>() : "";
                if (h == "none") {
                    s.format(f).failure = ForcedFailure::None;
                } else if (h == "no_fill") {
                    s.format(f).failure = ForcedFailure::NoFill;
                } else if (h == "network") {
                    s.format(f).failure = ForcedFailure::NetworkError;
                } else if (h == "timeout") {
                    s.format(f).failure = ForcedFailure::TimedOut;
                } else {
                    fail(field, "needs \"none\", \"no_fill\", \"network\" or \"timeout\"");
                }
            }
        } else if (key == "reward_order") {
            std::string o = v.is_string() ? v.get<std::string>() : "";
            if (o == "reward_then_close") {
                s.reward_order = RewardOrder::RewardThenClose;
            } else if (o == "close_then_reward") {
                s.reward_order = RewardOrder::CloseThenReward;
            } else {
                fail(key, "needs \"reward_then_close\" or \"close_then_reward\"");
            }
        } else if (key == "consent_geography" || key == "geography") {
            // People write the region either way round in case: "EEA", "eea", "not_EEA".
            std::string g = v.is_string() ? v.get<std::string>() : "";
            // The lambda takes unsigned char because std::tolower is undefined for negative
            // values, which a plain char can hold.
            std::transform(g.begin(), g.end(), g.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (g == "eea") {
                s.geography = ConsentGeography::Eea;
            } else if (g == "not_eea") {
                s.geography = ConsentGeography::NotEea;
            } else {
                fail(key, "needs \"EEA\" or \"not_EEA\"");
            }
        } else if (key == "interstitial_close_delay_seconds") {
            // Has a tighter limit of 60 seconds, and 0 is allowed.
            s.interstitial_close_delay = seconds(v, key, 60);
        } else if (key == "rewarded_seconds") {
            s.rewarded_duration = seconds(v, key, 120);
            if (s.rewarded_duration <= 0) fail(key, "must be more than 0");
        } else {
            fail(key, "is not a setting of the ad network");
        }
    }
    return s;
}

// Never fails for a bad file: it logs the problem and returns defaults. A missing file is logged
// just when required is set.
AdNetworkSettings AdNetworkSettings::load(const std::string& path, bool required, Log& log) {
    std::error_code ec;
    // The error_code overload does not throw on a file system error; it returns false, so a path
    // that cannot be examined is treated as missing.
    if (!std::filesystem::exists(path, ec)) {
        if (required) log.error("ad network settings " + path + ": no such file; using defaults");
        return {};
    }
    // A pipe in the data folder would block the start-up forever.
    if (!std::filesystem::is_regular_file(path, ec)) {
        log.error("ad network settings " + path + ": not a regular file; using defaults");
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    try {
        // A file that could not be opened yields no input, which the parser reports as an error,
        // so this case also ends in the catch below.
        json j = json::parse(in);
        return from_json(j);
    } catch (const std::exception& e) {
        log.error("ad network settings " + path + ": " + e.what() + "; using defaults");
        return {};
    }
}

}  // namespace fl
