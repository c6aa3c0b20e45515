/*
 * Reads a consent string back into its fields, or says why it can't. The text becomes a list of
 * bits, and a reader with a moving position takes the fields in the order the encoder writes them.
 * Any failed check throws a private exception that the decoder turns into an empty result and a
 * reason. Unlike the encoder, it also understands vendor ranges and publisher restrictions.
 */
#include "platform/ads/tc_string_decoder.hpp"

#include <stdexcept>
#include <vector>

namespace fl {

namespace {

// A type of its own, so the decoder catches just its own refusals; running out of memory, say,
// still reaches the caller.
struct Bad : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class BitReader {
  public:
    explicit BitReader(std::vector<bool> bits) : bits_(std::move(bits)) {}
    // The length is checked before the position moves, so a cut-off string is refused by field
    // name instead of read past its end.
    std::uint64_t get(int n, const char* field) {
        if (pos_ + static_cast<std::size_t>(n) > bits_.size())
            throw Bad(std::string("ends inside ") + field);
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = v * 2 + (bits_[pos_++] ? 1 : 0);
        return v;
    }
    bool flag(const char* field) { return get(1, field) != 0; }
    std::string letters(const char* field) {
        std::string s;
        for (int i = 0; i < 2; ++i) {
            auto v = get(6, field);
            // Six bits reach 63 but the alphabet stops at 25, so the larger values are refused.
            if (v > 25) throw Bad(std::string(field) + " is not a letter");
            s.push_back(static_cast<char>('A' + v));
        }
        return s;
    }
    // Handles both layouts. A clear flag means one bit per vendor up to the highest id; a set flag
    // means a list of single ids and ranges. Either way the result has max_id places, with vendor
    // 1 at index 0.
    std::vector<bool> vendors(const char* field) {
        auto max_id = static_cast<std::size_t>(get(16, field));
        std::vector<bool> out(max_id, false);
        if (!flag(field)) {
            for (std::size_t i = 0; i < max_id; ++i) out[i] = flag(field);
            return out;
        }
        auto entries = get(12, field);
        for (std::uint64_t e = 0; e < entries; ++e) {
            bool is_range = flag(field);
            auto first = get(16, field);
            auto last = is_range ? get(16, field) : first;
            // Keeps the writes below inside the list. With max_id 10, the range 3 to 5 sets
            // indexes 2 to 4, while 0, 5 to 3 or 8 to 11 are refused.
            if (first == 0 || last < first || last > max_id)
                throw Bad(std::string(field) + " has a vendor range outside 1.." +
                          std::to_string(max_id));
            for (auto id = first; id <= last; ++id) out[id - 1] = true;
        }
        return out;
    }

  private:
    std::vector<bool> bits_;
    std::size_t pos_ = 0;
};

// Adds six bits per letter, highest first, so the result may end in padding bits; the decoder
// doesn't look at what follows the last field.
std::vector<bool> from_base64url(std::string_view s) {
    std::vector<bool> bits;
    for (char c : s) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '-'             ? 62
                : c == '_'             ? 63
                                       : -1;
        if (v < 0) throw Bad("has a character outside web-safe base64");
        for (int i = 5; i >= 0; --i) bits.push_back(((v >> i) & 1) != 0);
    }
    return bits;
}

}  // namespace

std::optional<TcString> TcStringDecoder::decode(std::string_view text, std::string* why) {
    try {
        // Only the part before the first dot is decoded. Without a dot, find gives npos and substr
        // takes the whole text.
        std::string_view core = text.substr(0, text.find('.'));
        if (core.empty()) throw Bad("is empty");
        BitReader r(from_base64url(core));
        TcString t;
        t.version = static_cast<int>(r.get(6, "Version"));
        // Checked before the rest, as the field layout below holds for version 2 only.
        if (t.version != 2) throw Bad("is version " + std::to_string(t.version) + ", not 2");
        t.created = static_cast<std::int64_t>(r.get(36, "Created"));
        t.last_updated = static_cast<std::int64_t>(r.get(36, "LastUpdated"));
        t.cmp_id = static_cast<int>(r.get(12, "CmpId"));
        t.cmp_version = static_cast<int>(r.get(12, "CmpVersion"));
        t.consent_screen = static_cast<int>(r.get(6, "ConsentScreen"));
        t.consent_language = r.letters("ConsentLanguage");
        t.vendor_list_version = static_cast<int>(r.get(12, "VendorListVersion"));
        t.policy_version = static_cast<int>(r.get(6, "TcfPolicyVersion"));
        t.is_service_specific = r.flag("IsServiceSpecific");
        t.use_non_standard_texts = r.flag("UseNonStandardTexts");
        for (bool& b : t.special_feature_opt_ins) b = r.flag("SpecialFeatureOptIns");
        for (bool& b : t.purpose_consents) b = r.flag("PurposesConsent");
        for (bool& b : t.purpose_legitimate_interests) b = r.flag("PurposesLITransparency");
        t.purpose_one_treatment = r.flag("PurposeOneTreatment");
        t.publisher_cc = r.letters("PublisherCC");
        t.vendor_consents = r.vendors("vendor consents");
        t.vendor_legitimate_interests = r.vendors("vendor legitimate interests");
        // The restrictions are stepped through just to prove that the string holds them in full;
        // their contents are dropped and only the count is kept.
        auto restrictions = r.get(12, "NumPubRestrictions");
        for (std::uint64_t i = 0; i < restrictions; ++i) {
            r.get(6, "PurposeId");
            r.get(2, "RestrictionType");
            auto entries = r.get(12, "NumEntries");
            for (std::uint64_t e = 0; e < entries; ++e) {
                bool is_range = r.flag("IsARange");
                r.get(16, "StartOrOnlyVendorId");
                if (is_range) r.get(16, "EndVendorId");
            }
        }
        t.publisher_restrictions = static_cast<int>(restrictions);
        // Comes last, so a string that is also cut short reports that first. A record encoded with
        // the default CmpId of 0 doesn't decode.
        if (t.cmp_id == 0) throw Bad("names no consent platform (CmpId 0)");
        return t;
    } catch (const Bad& e) {
        // The reason is optional and is written on failure only; after a success the caller's
        // string is unchanged.
        if (why) *why = std::string("the consent string ") + e.what();
        return std::nullopt;
    }
}

}  // namespace fl
