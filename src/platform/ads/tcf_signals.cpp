/*
 * Turns the player's yes or no per purpose into preference store entries and reads the consent
 * string back. store() builds the TcString through answer(), writes the separate keys and then the
 * encoded string; stored() reads just that string and hands it to TcStringDecoder. The preference
 * store holds the state and the caller passes the time in, for which today() gives a day-only
 * value.
 */
#include "platform/ads/tcf_signals.hpp"

#include <array>
#include <chrono>

#include "engine/preference_store.hpp"
#include "platform/ads/tc_string_decoder.hpp"

namespace fl {

namespace {
constexpr std::array<std::string_view, TcfSignals::kPurposeCount> kPurposeNames{
    "Store and/or access information on a device",
    "Use limited data to select advertising",
    "Create profiles for personalised advertising",
    "Use profiles to select personalised advertising",
    "Create profiles to personalise content",
    "Use profiles to select personalised content",
    "Measure advertising performance",
    "Measure content performance",
    "Understand audiences through statistics or combinations of data from different sources",
    "Develop and improve services",
    "Use limited data to select content",
};
}  // namespace

std::string_view TcfSignals::purpose_name(int id) {
    // Ids count from 1 and the table from 0, so id 11 reads index 10; an id outside 1..11 gives an
    // empty name.
    if (id < 1 || id > kPurposeCount) return "";
    return kPurposeNames[static_cast<std::size_t>(id - 1)];
}

std::int64_t TcfSignals::today() {
    using namespace std::chrono;
    // Rounds down to midnight UTC before scaling, so the time of day never gets into the string.
    // One day after the epoch gives 86400 s, or 864000 deciseconds.
    auto days = floor<std::chrono::days>(system_clock::now()).time_since_epoch();
    return duration_cast<seconds>(days).count() * 10;
}

TcString TcfSignals::answer(const Purposes& purposes, int consent_screen, std::int64_t now) {
    TcString t;
    t.created = now;
    t.last_updated = now;
    t.cmp_id = kCmpId;
    t.cmp_version = kCmpVersion;
    t.consent_screen = consent_screen;
    t.consent_language = "EN";
    t.vendor_list_version = kVendorListVersion;
    t.policy_version = kPolicyVersion;
    t.is_service_specific = true;  // the answer holds for this game only
    for (int i = 0; i < kPurposeCount; ++i)
        t.purpose_consents[static_cast<std::size_t>(i)] = purposes[static_cast<std::size_t>(i)];
    return t;
}

void TcfSignals::store(PreferenceStore& prefs, const Purposes& purposes, bool gdpr_applies,
                       int consent_screen, std::int64_t now) {
    TcString t = answer(purposes, consent_screen, now);
    std::string consents;
    // One character per purpose, purpose 1 first: consent to purposes 1 and 3 alone gives
    // "10100000000". The order must match the bits answer() sets from the same array.
    for (bool b : purposes) consents.push_back(b ? '1' : '0');
    prefs.set_int("IABTCF_CmpSdkID", kCmpId);
    prefs.set_int("IABTCF_CmpSdkVersion", kCmpVersion);
    prefs.set_int("IABTCF_PolicyVersion", kPolicyVersion);
    prefs.set_int("IABTCF_gdprApplies", gdpr_applies ? 1 : 0);
    prefs.set_string("IABTCF_PublisherCC", t.publisher_cc);
    prefs.set_int("IABTCF_PurposeOneTreatment", 0);
    prefs.set_int("IABTCF_UseNonStandardTexts", 0);
    prefs.set_string("IABTCF_VendorConsents", "");
    prefs.set_string("IABTCF_VendorLegitimateInterests", "");
    prefs.set_string("IABTCF_PurposeConsents", consents);
    prefs.set_string("IABTCF_PurposeLegitimateInterests", std::string(kPurposeCount, '0'));
    prefs.set_string("IABTCF_SpecialFeaturesOptIns", "00");
    // The string last: a reader that sees it sees the rest.
    prefs.set_string("IABTCF_TCString", t.encode());
}

std::optional<TcString> TcfSignals::stored(const PreferenceStore& prefs, std::string* why) {
    std::string text = prefs.get_string("IABTCF_TCString");
    // Having no stored answer is not an error: `why` stays untouched here, and only the decoder
    // may fill it.
    if (text.empty()) return std::nullopt;
    return TcStringDecoder::decode(text, why);
}

void TcfSignals::forget(PreferenceStore& prefs) {
    prefs.set_string("IABTCF_TCString", "");
    prefs.set_string("IABTCF_PurposeConsents", "");
}

}  // namespace fl
