#pragma once
// The core segment of a consent string in the industry's transparency and consent format,
// version 2: the fields in their published order and widths, written as web-safe base64
// without padding. Vendors are written as (empty) bit fields: the house network sells no
// data to anyone.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fl {

class TcString {
  public:
    static constexpr int kPurposes = 24;         // bits of the purpose fields
    static constexpr int kSpecialFeatures = 12;  // bits of the special-feature field

    int version = 2;
    std::int64_t created = 0;       // deciseconds since 1970
    std::int64_t last_updated = 0;  // deciseconds since 1970
    int cmp_id = 0;
    int cmp_version = 0;
    int consent_screen = 0;
    std::string consent_language = "EN";
    int vendor_list_version = 0;
    int policy_version = 0;
    bool is_service_specific = false;
    bool use_non_standard_texts = false;
    std::array<bool, kSpecialFeatures> special_feature_opt_ins{};
    std::array<bool, kPurposes> purpose_consents{};  // [0] is purpose 1
    std::array<bool, kPurposes> purpose_legitimate_interests{};
    bool purpose_one_treatment = false;
    std::string publisher_cc = "AA";
    std::vector<bool> vendor_consents;  // [0] is vendor 1
    std::vector<bool> vendor_legitimate_interests;
    int publisher_restrictions = 0;  // always written as none

    // Throws std::invalid_argument when a field does not fit its width.
    std::string encode() const;

    bool operator==(const TcString&) const = default;
};

}  // namespace fl
