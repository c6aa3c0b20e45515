/*
 * Pins the exact text of the preference keys, odd spellings included, by comparing what each key
 * function builds with a literal.
 */
#include "state/pref_keys.hpp"

#include <gtest/gtest.h>

namespace fl {
namespace {

// Numbers are joined without padding, and a minus sign is kept: -1 followed by 10 ends the key in
// -110.
TEST(PrefKeys, CompositeKeysAppendPlainDecimals) {
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {keys::mterial_key(1, 3), "Mterial13"},
        {keys::mterial_key(0, 1), "Mterial01"},
        {keys::texture_key(3, 4), "Texture34"},
        {keys::decals_key(2, 6), "Decals26"},  // decal index counts across cars
        {keys::sign_key(12, 3), "Sign123"},    // no separator, so digits run together
        {keys::sign_key(2), "Sign2"},
        {keys::player_key(4), "Player4"},
        {keys::current_material_key(0), "CurrentMaterial_0"},
        {keys::mterial_key(-1, 10), "Mterial-110"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(keys::kCurrentSign, "Currentsing_");
}

}  // namespace
}  // namespace fl
