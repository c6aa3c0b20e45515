/*
 * Checks consent strings in both directions. Encoded text is unpacked into a string of '0' and '1'
 * and compared field by field, without using the decoder, so an error shared by encoder and
 * decoder would still show. Round trips, a hand-written range encoding and broken texts then go
 * through the decoder. Bits run from the highest down, and fields follow one another without byte
 * alignment.
 */
#include <gtest/gtest.h>

#include "platform/ads/tc_string.hpp"
#include "platform/ads/tc_string_decoder.hpp"
#include "platform/ads/tcf_signals.hpp"

namespace fl::testing {
namespace {

// The string's bits, read straight from web-safe base64.
std::string bits_of(const std::string& s) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    for (char c : s) {
        // The position in the alphabet is the six-bit value, written highest bit first: 'C' is at
        // 2 and gives 000010. A character outside the alphabet is reported as a failure.
        auto v = alphabet.find(c);
        EXPECT_NE(v, std::string::npos) << c;
        for (int i = 5; i >= 0; --i) out.push_back(((v >> i) & 1) ? '1' : '0');
    }
    return out;
}
// Reads width bits from offset as one unsigned number, so 000010 gives 2. The offset must lie
// within the string, or substr throws.
std::uint64_t field(const std::string& bits, std::size_t offset, std::size_t width) {
    return std::stoull(bits.substr(offset, width), nullptr, 2);
}

TEST(TcStringTest, TheCoreSegmentFollowsThePublishedLayoutAndReadsBack) {
    TcfSignals::Purposes p{};
    p[0] = p[2] = p[6] = p[10] = true;     // purposes 1, 3, 7, 11
    // Tenths of a second: 1704067200 seconds times 10. The value is too large for 32 bits but fits
    // the 36 bits of the field.
    const std::int64_t day = 17040672000;  // 2024-01-01 in deciseconds
    TcString t = TcfSignals::answer(p, 2, day);
    std::string s = t.encode();
    // The text must be web-safe and unpadded, and without a dot it is a single segment.
    EXPECT_EQ(s.find_first_of("=+/."), std::string::npos);
    std::string b = bits_of(s);

    // Offsets and widths of the core segment, version 2.
    EXPECT_EQ(field(b, 0, 6), 2u);              // Version
    EXPECT_EQ(field(b, 6, 36), 17040672000u);   // Created
    EXPECT_EQ(field(b, 42, 36), 17040672000u);  // LastUpdated
    EXPECT_EQ(field(b, 78, 12), 4095u);         // CmpId
    EXPECT_EQ(field(b, 90, 12), 1u);            // CmpVersion
    EXPECT_EQ(field(b, 102, 6), 2u);            // ConsentScreen
    EXPECT_EQ(field(b, 108, 6), 'E' - 'A');     // ConsentLanguage
    EXPECT_EQ(field(b, 114, 6), 'N' - 'A');
    EXPECT_EQ(field(b, 120, 12), 1u);                          // VendorListVersion
    EXPECT_EQ(field(b, 132, 6), 4u);                           // TcfPolicyVersion
    EXPECT_EQ(b[138], '1');                                    // IsServiceSpecific
    EXPECT_EQ(b[139], '0');                                    // UseNonStandardTexts
    EXPECT_EQ(b.substr(140, 12), std::string(12, '0'));        // SpecialFeatureOptIns
    // Purpose n is bit n - 1 from the left, so purposes 1, 3, 7 and 11 set positions 0, 2, 6 and
    // 10.
    EXPECT_EQ(b.substr(152, 24), "101000100010000000000000");  // PurposesConsent
    EXPECT_EQ(b.substr(176, 24), std::string(24, '0'));        // PurposesLITransparency
    EXPECT_EQ(b[200], '0');                                    // PurposeOneTreatment
    EXPECT_EQ(field(b, 201, 6), 0u);                           // PublisherCC "AA"
    EXPECT_EQ(field(b, 207, 6), 0u);
    EXPECT_EQ(field(b, 213, 16), 0u);  // MaxVendorId of the consents
    EXPECT_EQ(b[229], '0');            // as a bit field
    EXPECT_EQ(field(b, 230, 16), 0u);  // MaxVendorId of legitimate interests
    EXPECT_EQ(b[246], '0');
    EXPECT_EQ(field(b, 247, 12), 0u);  // NumPubRestrictions
    // 247 + 12 = 259 bits, rounded up to 264, and 264 / 6 gives 44 characters.
    EXPECT_EQ(s.size(), 44u);          // 259 bits padded to 33 bytes

    auto back = TcStringDecoder::decode(s);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);
}

TEST(TcStringTest, VendorsRoundTripAsBitFieldsAndRangesReadAsWell) {
    TcString t = TcfSignals::answer({}, 1, 17040672000);
    // Vendor ids start at 1 while the lists start at 0, so these stand for consents 1, 4 and 5 and
    // legitimate interest 2.
    t.vendor_consents = {true, false, false, true, true};
    t.vendor_legitimate_interests = {false, true};
    auto back = TcStringDecoder::decode(t.encode());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, t);

    // The same consents written as ranges (ids 1 and 4..5), as other platforms write them.
    std::string b = bits_of(t.encode()).substr(0, 213);
    // Appends the low w bits of v, highest first, in the same order that field reads them.
    auto put = [&](std::uint64_t v, int w) {
        for (int i = w - 1; i >= 0; --i) b.push_back(((v >> i) & 1) ? '1' : '0');
    };
    put(5, 16), put(1, 1), put(2, 12);            // MaxVendorId, ranges, two entries
    put(0, 1), put(1, 16);                        // vendor 1
    put(1, 1), put(4, 16), put(5, 16);            // vendors 4..5
    put(2, 16), put(0, 1), put(0, 1), put(1, 1);  // legitimate interests: vendor 2
    put(0, 12);
    while (b.size() % 8) b.push_back('0');
    std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string s;
    // The bits come to 323 and are padded to 328, which does not divide by 6. The last group has
    // four bits and is filled up with zeros, giving 55 characters.
    for (std::size_t i = 0; i < b.size(); i += 6) {
        std::string six = b.substr(i, 6);
        while (six.size() < 6) six.push_back('0');
        s.push_back(alphabet[std::stoul(six, nullptr, 2)]);
    }
    auto ranged = TcStringDecoder::decode(s + ".YAAAAAAAAAAA");  // with a later segment
    ASSERT_TRUE(ranged);
    EXPECT_EQ(ranged->vendor_consents, t.vendor_consents);
    EXPECT_EQ(ranged->vendor_legitimate_interests, t.vendor_legitimate_interests);
}

TEST(TcStringTest, TextsThatAreNotAConsentStringSayWhy) {
    std::string good = TcfSignals::answer({}, 1, 17040672000).encode();
    // Each text breaks one rule. Twenty characters hold 120 bits, fewer than the core segment
    // needs, and a leading 'B' makes the first six bits 1 where a valid string has 2.
    const struct {
        std::string text;
        const char* why;
    } cases[] = {
        {"", "is empty"},
        {"CP+abc", "outside web-safe base64"},
        {good.substr(0, 20), "ends inside"},
        {"B" + good.substr(1), "is version 1"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(TcStringDecoder::decode(c.text, &why)) << c.text;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    TcString wide;
    // The field has 12 bits and holds at most 4095, so encode must refuse the value and not cut it
    // down.
    wide.cmp_id = 5000;
    EXPECT_THROW(wide.encode(), std::invalid_argument);
}

}  // namespace
}  // namespace fl::testing
