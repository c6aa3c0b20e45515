/*
 * Checks how a save record and a car catalogue convert into each other, with no file manager
 * involved. Fixture bytes are decoded into a record, the record is restored into an authored
 * catalogue, and a capture of that catalogue is encoded again and compared. Records shorter or
 * longer than the usual four taxis go the same way. The last tests cover the two refusal checks,
 * which return nothing when the data fits and a reason when it does not.
 */
#include "state/save_data.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "state/car_data.hpp"
#include "state/catalogue_fixture.hpp"
#include "state/save_data_codec.hpp"
#include "state/save_fixtures.hpp"

namespace fl {
namespace {

using ::testing::HasSubstr;
using ::testing::Optional;

SaveData fixture(const char* name) {
    return SaveDataCodec::decode(test::read_bytes(test::savefile_fixture(name)));
}

TEST(SaveData, RestoreThenCaptureGivesTheFileBack) {
    const auto bytes = test::read_bytes(test::savefile_fixture("four_taxis.dat"));
    auto catalogue = test::authored_catalogue();
    const SaveData record = SaveDataCodec::decode(bytes);
    // Restoring is only meaningful once this check has found nothing to object to, so a misfit
    // stops the test here instead of showing up as wrong values below.
    ASSERT_EQ(record.cannot_restore(*catalogue), std::nullopt);
    record.restore(*catalogue);
    EXPECT_EQ(catalogue->currentVehicle, 2);
    EXPECT_EQ(catalogue->cars[1].colorId, 3);
    EXPECT_EQ(catalogue->cars[3].signId, 3);
    EXPECT_FALSE(catalogue->cars[3].colors[0].purchased);
    EXPECT_TRUE(catalogue->cars[3].colors[4].purchased);
    // What the game would save for these values is byte for byte the other runtime's file.
    EXPECT_EQ(SaveDataCodec::encode(SaveData::capture(*catalogue)), bytes);
}

TEST(SaveData, DecalPurchasesComeFromEachTaxisOwnArray) {
    auto catalogue = test::authored_catalogue();
    fixture("four_taxis.dat").restore(*catalogue);
    const std::vector<std::vector<bool>> want = {
        {true, true, false}, {true, false, false}, {false, false, true}, {true, false, true}};
    // All four taxis are compared because reading one taxi's array for another would go unnoticed
    // where rows agree; the four expected rows all differ.
    for (std::size_t t = 0; t < 4; ++t) {
        std::vector<bool> got;
        for (const auto& d : catalogue->cars[t].decals) got.push_back(d.purchased);
        EXPECT_EQ(got, want[t]) << "taxi " << t;
    }
}

TEST(SaveData, ShortArraysRestoreWhatTheyHoldAndLeaveTheRestAuthored) {
    const auto authored = test::authored_catalogue();
    auto catalogue = test::authored_catalogue();
    fixture("short_arrays.dat").restore(*catalogue);
    EXPECT_EQ(catalogue->currentVehicle, 1);
    EXPECT_EQ(catalogue->cars[0].colorId, 2);
    EXPECT_EQ(catalogue->cars[2].rimId, 1);
    EXPECT_EQ(catalogue->cars[3], authored->cars[3]) << "the file holds nothing of taxi 3";
    EXPECT_TRUE(catalogue->cars[0].colors[2].purchased);
    // Taxi 0's colour array ends after index 2, so index 3 must still equal the authored entry,
    // not turn into an unpurchased default.
    EXPECT_EQ(catalogue->cars[0].colors[3], authored->cars[0].colors[3]);
    EXPECT_TRUE(catalogue->cars[1].purchased);
    EXPECT_EQ(catalogue->cars[2].decals, authored->cars[2].decals);
}

TEST(SaveData, MoreThanFourTaxisKeepIdsOfAllButPartsOfTheFirstFour) {
    auto catalogue = test::authored_catalogue();
    // Copying taxi 1 gives the fifth the same part counts as the others, which cannot_hold
    // demands.
    catalogue->cars.push_back(catalogue->cars[1]);
    Car& fifth = catalogue->cars[4];
    fifth.purchased = true;
    fifth.colorId = 3;
    fifth.signId = 2;
    fifth.colors[3].purchased = true;
    ASSERT_EQ(SaveData::cannot_hold(*catalogue), std::nullopt);

    const SaveData record = SaveData::capture(*catalogue);
    EXPECT_EQ(record.carColorIds.size(), 5u);
    EXPECT_EQ(record.carCountPurchase, (std::vector<bool>{true, false, false, false, true}));

    auto restored = test::authored_catalogue();
    restored->cars.push_back(restored->cars[1]);
    // Going through encode and decode shows that the bytes, not just the record in memory, carry
    // five ids per array.
    SaveDataCodec::decode(SaveDataCodec::encode(record)).restore(*restored);
    EXPECT_TRUE(restored->cars[4].purchased);
    EXPECT_EQ(restored->cars[4].colorId, 3);
    EXPECT_EQ(restored->cars[4].signId, 2);
    EXPECT_FALSE(restored->cars[4].colors[3].purchased) << "no array keeps a fifth taxi's parts";
}

TEST(SaveData, CatalogueTheRecordCannotHold) {
    auto three = test::authored_catalogue();
    three->cars.pop_back();
    EXPECT_THAT(SaveData::cannot_hold(*three), Optional(HasSubstr("at least 4 taxis")));

    auto uneven = test::authored_catalogue();
    // Part counts must match across taxis: taxi 2 drops from 4 rims to 3 while taxi 0 keeps 4, and
    // the reason names both.
    uneven->cars[2].rims.pop_back();
    EXPECT_THAT(SaveData::cannot_hold(*uneven),
                Optional(HasSubstr("taxi 2 has 3 rims, taxi 0 has 4")));
}

TEST(SaveData, ValuesOutsideTheCatalogueAreRefusedBeforeRestoring) {
    const auto catalogue = test::authored_catalogue();
    SaveData record = SaveData::capture(*catalogue);
    // With four taxis the valid indices are 0 to 3, so 4 is the first one out of range.
    record.currentVehicle = 4;
    EXPECT_THAT(record.cannot_restore(*catalogue), Optional(HasSubstr("currentVehicle 4")));
    // Made valid again so that the next refusal can only come from the rim id.
    record.currentVehicle = 0;
    record.carRimIds[2] = -1;
    EXPECT_THAT(record.cannot_restore(*catalogue), Optional(HasSubstr("rimId -1 of taxi 2")));
    record.carRimIds[2] = 0;
    record.carSignIds.push_back(99);  // a taxi this build does not have: ignored
    EXPECT_EQ(record.cannot_restore(*catalogue), std::nullopt);
}

}  // namespace
}  // namespace fl
