/*
 * Writes a consent record as a run of bits and then as web-safe base64 text. The encoder calls the
 * writer once per field in a fixed order; no field carries a tag, so a reader finds each one by
 * position alone. Values too wide for their field throw before any of their bits are written.
 */
#include "platform/ads/tc_string.hpp"

#include <stdexcept>

namespace fl {

namespace {

class BitWriter {
  public:
    // Highest bit first: 5 in 6 bits becomes 000101. A negative field cast to unsigned is huge and
    // so is refused too. The width test comes first because shifting by 64 is undefined.
    void put(std::uint64_t value, int bits, const char* field) {
        if (bits < 64 && value >> bits != 0)
            throw std::invalid_argument(std::string("TC string field ") + field +
                                        " does not fit in " + std::to_string(bits) + " bits");
        for (int i = bits - 1; i >= 0; --i) bits_.push_back(((value >> i) & 1) != 0);
    }
    void flag(bool b) { bits_.push_back(b); }
    // Each letter is its distance from 'A' in six bits, so "EN" is written as 4 and 13.
    void letters(const std::string& two, const char* field) {
        if (two.size() != 2) throw std::invalid_argument(std::string(field) + " needs 2 letters");
        for (char c : two) {
            if (c < 'A' || c > 'Z')
                throw std::invalid_argument(std::string(field) + " needs capital letters");
            put(static_cast<std::uint64_t>(c - 'A'), 6, field);
        }
    }
    // The count must fit 16 bits, so at most 65535 vendors; an empty list still writes the count
    // and the flag.
    void vendors(const std::vector<bool>& v, const char* field) {
        put(v.size(), 16, field);  // MaxVendorId
        flag(false);               // a bit field, not ranges
        for (bool b : v) flag(b);
    }
    std::string base64url() const {
        static const char* kAlphabet =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        // Padded with zero bits to whole bytes, then six bits a letter, no '=' padding.
        std::size_t bytes = (bits_.size() + 7) / 8;
        std::size_t total = bytes * 8;
        std::string out;
        for (std::size_t i = 0; i < total; i += 6) {
            int v = 0;
            // Positions past the end count as zero, for the byte padding and for a last letter
            // that is only partly filled. Example: 10 bits pad to 16 and give 3 letters, 18 bits'
            // worth.
            for (std::size_t k = i; k < i + 6; ++k) v = v * 2 + (k < bits_.size() && bits_[k]);
            out.push_back(kAlphabet[v]);
        }
        return out;
    }

  private:
    std::vector<bool> bits_;
};

}  // namespace

std::string TcString::encode() const {
    BitWriter w;
    w.put(static_cast<std::uint64_t>(version), 6, "Version");
    w.put(static_cast<std::uint64_t>(created), 36, "Created");
    w.put(static_cast<std::uint64_t>(last_updated), 36, "LastUpdated");
    w.put(static_cast<std::uint64_t>(cmp_id), 12, "CmpId");
    w.put(static_cast<std::uint64_t>(cmp_version), 12, "CmpVersion");
    w.put(static_cast<std::uint64_t>(consent_screen), 6, "ConsentScreen");
    w.letters(consent_language, "ConsentLanguage");
    w.put(static_cast<std::uint64_t>(vendor_list_version), 12, "VendorListVersion");
    w.put(static_cast<std::uint64_t>(policy_version), 6, "TcfPolicyVersion");
    w.flag(is_service_specific);
    w.flag(use_non_standard_texts);
    for (bool b : special_feature_opt_ins) w.flag(b);
    for (bool b : purpose_consents) w.flag(b);
    for (bool b : purpose_legitimate_interests) w.flag(b);
    w.flag(purpose_one_treatment);
    w.letters(publisher_cc, "PublisherCC");
    w.vendors(vendor_consents, "MaxVendorId");
    w.vendors(vendor_legitimate_interests, "MaxVendorId (legitimate interests)");
    // Zero regardless of publisher_restrictions, so a decoded string that had some loses them when
    // encoded again.
    w.put(0, 12, "NumPubRestrictions");
    return w.base64url();
}

}  // namespace fl
