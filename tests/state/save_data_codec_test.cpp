/*
 * Holds the save codec to two things: stored files must decode to the values listed beside them
 * and encode back to the same bytes, and streams made here with one change each must be accepted
 * or refused with the right message. A Variant describes the change and build writes the stream in
 * the order its references need: header, library, root class with its member values, then the
 * arrays those values point to. Calling decode_canonical and decode_general directly shows which
 * layouts each one reads.
 */
#include "state/save_data_codec.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "nrbf/nrbf_error.hpp"
#include "nrbf/nrbf_writer.hpp"
#include "state/save_fixtures.hpp"

namespace fl {
namespace {

using ::testing::HasSubstr;

// Each name stands for a pair of files, the save itself and a text list of the values expected
// from it.
const char* const kFixtures[] = {"four_taxis", "short_arrays"};

TEST(SaveDataCodec, ReadsFilesOfAnotherRuntimeToTheValuesItReadBack) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const auto bytes = test::read_bytes(test::savefile_fixture(std::string(name) + ".dat"));
        const auto expected =
            test::read_expected(test::savefile_fixture(std::string(name) + ".expected.txt"));
        ASSERT_EQ(expected.size(), 22u);
        const auto json = SaveDataCodec::to_json(SaveDataCodec::decode(bytes));
        // Must stop the test on a mismatch: the loop below moves the iterator in step with the
        // expected list and would run past the end of a shorter record.
        ASSERT_EQ(json.size(), expected.size());
        auto it = json.begin();
        for (const auto& [member, values] : expected) {
            EXPECT_EQ(it.key(), member) << "member order";
            std::vector<int> got;
            if (it->is_array()) {
                // The expected values are all integers, so true and false are compared as 1 and 0.
                for (const auto& v : *it)
                    got.push_back(v.is_boolean() ? int(v.get<bool>()) : v.get<int>());
            } else {
                got.push_back(it->get<int>());
            }
            EXPECT_EQ(got, values) << member;
            ++it;
        }
    }
}

// Decoding and encoding again must give back every byte, so a change in record order, object ids
// or library name shows up here even when the values survive.
TEST(SaveDataCodec, WritesTheSameBytesAsTheOtherRuntime) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const auto bytes = test::read_bytes(test::savefile_fixture(std::string(name) + ".dat"));
        EXPECT_EQ(SaveDataCodec::encode(SaveDataCodec::decode(bytes)), bytes);
        // Both decoders read this layout, to the same values.
        EXPECT_EQ(SaveDataCodec::decode_canonical(bytes), SaveDataCodec::decode_general(bytes));
    }
}

// A SaveData-shaped stream with one thing changed, to show what the decoder insists on.
struct Variant {
    const char* name;
    std::string class_name = "SaveData";
    std::string library = "Some.Other.Build, Version=9.9.9.9, Culture=neutral, PublicKeyToken=null";
    // Edits the finished member list before it is written; the default changes nothing.
    std::function<void(std::vector<NrbfDocument::Member>&)> members = [](auto&) {};
    // Index in the member list, with currentVehicle at 0. The loops in build start at 1, so -1
    // matches no member.
    int null_member = -1;
    // Declares the members as Boolean arrays but writes Int32 arrays for them, so only following
    // the reference reveals the mismatch.
    bool int_array_for_booleans = false;
    const char* message = nullptr;  // null: accepted
};

std::vector<std::uint8_t> build(const Variant& v) {
    std::vector<NrbfDocument::Member> members;
    members.push_back({"currentVehicle", NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}, 0});
    // Names and order come from the codec's own output for an empty record, so this list follows
    // the record when members are added. The first one, currentVehicle, is skipped because it was
    // added above as a plain number.
    const auto json = SaveDataCodec::to_json(SaveData{});
    for (auto it = std::next(json.begin()); it != json.end(); ++it) {
        const bool ids = it.key().ends_with("Ids");
        members.push_back({it.key(),
                           NrbfBinaryType::PrimitiveArray,
                           ids ? NrbfPrimitive::Int32 : NrbfPrimitive::Boolean,
                           {},
                           0});
    }
    v.members(members);
    NrbfWriter w;
    w.header(1);
    w.library(2, v.library);
    w.class_with_members_and_types(1, v.class_name, members, 2);
    // Takes its type from the list after the edit, so the Int64 case stays a consistent stream and
    // fails only for the type.
    w.primitive({members[0].primitive, std::int64_t{0}});
    for (int k = 1; k < static_cast<int>(members.size()); ++k) {
        if (k == v.null_member)
            w.object_null();
        else
            w.member_reference(100 + k);
    }
    for (int k = 1; k < static_cast<int>(members.size()); ++k) {
        // A null member has no reference to it, so no array is written for it either.
        if (k == v.null_member) continue;
        if (members[k].primitive == NrbfPrimitive::Int32 || v.int_array_for_booleans)
            w.array(100 + k, std::vector<std::int32_t>{0});
        else
            w.array(100 + k, std::vector<bool>{true});
    }
    w.message_end();
    return w.take();
}

// Messages count members from 1 while the edits index from 0, so renaming m[7] is reported as
// member 8. The library name may differ freely; class name, member count, names, order and types
// may not.
TEST(SaveDataCodec, InsistsOnTheRecordShapeButNotOnTheLibrary) {
    const Variant cases[] = {
        {.name = "other library name"},
        {.name = "wrong class", .class_name = "SaveDat", .message = "root class is \"SaveDat\""},
        {.name = "member missing",
         .members = [](auto& m) { m.pop_back(); },
         .message = "21 members, expected 22"},
        {.name = "member renamed",
         .members = [](auto& m) { m[7].name = "car3ColourPurchase"; },
         .message = "member 8 is \"car3ColourPurchase\""},
        {.name = "members swapped",
         .members = [](auto& m) { std::swap(m[1], m[2]); },
         .message = "member 2 is \"carDecalIds\""},
        {.name = "current vehicle as Int64",
         .members = [](auto& m) { m[0].primitive = NrbfPrimitive::Int64; },
         .message = "currentVehicle has the wrong type"},
        {.name = "null array", .null_member = 9, .message = "car4ColorPurchase is null"},
        {.name = "array of the wrong element type",
         .int_array_for_booleans = true,
         .message = "carCountPurchase does not refer to an array of Boolean"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bytes = build(c);
        // Holds for the accepted case too: the canonical decoder declines by returning nothing
        // instead of throwing, and decode must still read the stream.
        EXPECT_EQ(SaveDataCodec::decode_canonical(bytes), std::nullopt)
            << "other object ids: only the general decoder reads this";
        if (c.message == nullptr) {
            EXPECT_EQ(SaveDataCodec::decode(bytes).carCountPurchase, std::vector<bool>{true});
            continue;
        }
        try {
            SaveDataCodec::decode(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const NrbfError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

}  // namespace
}  // namespace fl
