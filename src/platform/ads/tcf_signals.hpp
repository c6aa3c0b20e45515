#pragma once
// The player's consent answer as the signals mobile ad SDKs read from the preference store:
// the IABTCF_ keys, with the consent string in IABTCF_TCString.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/tc_string.hpp"

namespace fl {

class PreferenceStore;

class TcfSignals {
  public:
    static constexpr int kPurposeCount = 11;
    using Purposes = std::array<bool, kPurposeCount>;

    // Our consent platform's numbers, as written into every string.
    static constexpr int kCmpId = 4095;
    static constexpr int kCmpVersion = 1;
    static constexpr int kPolicyVersion = 4;
    static constexpr int kVendorListVersion = 1;

    // The published name of purpose `id` (1..11).
    static std::string_view purpose_name(int id);

    // The core string for this answer at `now` (deciseconds since 1970).
    static TcString answer(const Purposes& purposes, int consent_screen, std::int64_t now);
    // Main thread: writes every key of the answer.
    static void store(PreferenceStore& prefs, const Purposes& purposes, bool gdpr_applies,
                      int consent_screen, std::int64_t now);
    // The stored string, when there is one and it decodes; `why` says why one did not.
    static std::optional<TcString> stored(const PreferenceStore& prefs, std::string* why);
    // Forgets the answer (the form is asked again).
    static void forget(PreferenceStore& prefs);
    // Deciseconds since 1970 at the start of today: the format asks for the day only.
    static std::int64_t today();
};

}  // namespace fl
