/*
 * Checks that the reader turns well-formed streams into the expected object graph and refuses
 * damaged ones with an NrbfError that says why. Most streams come from NrbfWriter, whose calls
 * append records in order, so the call order is the stream's layout: header, library, class, that
 * class's values, then the end. Cases that need a false length or version add or patch bytes by
 * hand. One test cuts a real save file short at each possible length.
 */
#include "nrbf/nrbf_reader.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "nrbf/nrbf_error.hpp"
#include "nrbf/nrbf_writer.hpp"
#include "state/save_fixtures.hpp"

namespace fl {
namespace {

using ::testing::HasSubstr;
using Doc = NrbfDocument;

// Turns the outcome into text so one substring check covers each case. A stream that is read
// without complaint gives "accepted", which then shows up in the failure message; an exception of
// another type is not caught and fails the test.
std::string refusal(const std::vector<std::uint8_t>& bytes) {
    try {
        NrbfReader::read(bytes);
    } catch (const NrbfError& e) {
        return e.what();
    }
    return "accepted";
}

// Copies the bytes in the host's order, which on a little-endian machine is the order the stream
// uses: 1 becomes 1, 0, 0, 0.
void put_i32(std::vector<std::uint8_t>& b, std::int32_t v) {
    std::uint8_t raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}

// A stream a .NET formatter could write for a richer class: an inline string, an inline nested
// class, a second instance reusing that class's metadata, a null, a forward reference to a
// primitive array and primitives of several kinds.
std::vector<std::uint8_t> rich_graph() {
    const std::vector<Doc::Member> inner = {
        {"x", NrbfBinaryType::Primitive, NrbfPrimitive::Int64, {}, 0},
        {"y", NrbfBinaryType::Primitive, NrbfPrimitive::Boolean, {}, 0},
    };
    // Values in the stream carry no member names, so the writes below must follow this list one
    // for one, ten values in all.
    const std::vector<Doc::Member> outer = {
        {"a", NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}, 0},
        {"s", NrbfBinaryType::String, NrbfPrimitive::Null, {}, 0},
        {"first", NrbfBinaryType::Class, NrbfPrimitive::Null, "Inner", 2},
        {"second", NrbfBinaryType::Class, NrbfPrimitive::Null, "Inner", 2},
        {"nothing", NrbfBinaryType::Object, NrbfPrimitive::Null, {}, 0},
        {"values", NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Double, {}, 0},
        {"ratio", NrbfBinaryType::Primitive, NrbfPrimitive::Single, {}, 0},
        {"letter", NrbfBinaryType::Primitive, NrbfPrimitive::Char, {}, 0},
        {"money", NrbfBinaryType::Primitive, NrbfPrimitive::Decimal, {}, 0},
        {"small", NrbfBinaryType::Primitive, NrbfPrimitive::SByte, {}, 0},
    };
    NrbfWriter w;
    w.header(1);
    w.library(2, "Other, Version=1.2.3.4");
    w.class_with_members_and_types(1, "Outer", outer, 2);
    w.int32(-7);
    // An inline object sits where the member's value belongs but still has an id, here 3, under
    // which the document can find it.
    w.object_string(3, "h\xc3\xa9llo");
    // The nested object's two values come at once, before the outer class goes on to "second".
    w.class_with_members_and_types(4, "Inner", inner, 2);
    w.primitive({NrbfPrimitive::Int64, std::int64_t{1} << 40});
    w.boolean(true);
    // Object 5 borrows the member list of object 4, so only its two values follow, in the same x,
    // y order.
    w.class_with_id(5, 4);
    w.primitive({NrbfPrimitive::Int64, std::int64_t{-6}});
    w.boolean(false);
    w.object_null();
    // Object 6 is not written until all of Outer's values are done, so the reader can't demand
    // that a reference's target already exists.
    w.member_reference(6);
    // 0.25 is exact in single precision, which lets the test compare it without a tolerance.
    w.primitive({NrbfPrimitive::Single, 0.25});
    // One character that takes three bytes in UTF-8, so a reader that assumed one byte per Char
    // would lose its place in all that follows.
    w.primitive({NrbfPrimitive::Char, std::string("\xe2\x82\xac")});
    w.primitive({NrbfPrimitive::Decimal, std::string("12.50")});
    w.primitive({NrbfPrimitive::SByte, std::int64_t{-3}});
    Doc::ArrayObject doubles{NrbfPrimitive::Double, 2, {}};
    // The array object keeps its elements as raw bytes, 16 for these two doubles.
    for (double d : {1.5, -3.0}) {
        std::uint8_t raw[8];
        std::memcpy(raw, &d, 8);
        doubles.raw.insert(doubles.raw.end(), raw, raw + 8);
    }
    w.array(6, doubles);
    w.message_end();
    return w.take();
}

TEST(NrbfReader, DecodesAGraphOfClassesStringsNullsAndArrays) {
    const Doc doc = NrbfReader::read(rich_graph());
    EXPECT_EQ(doc.libraries.at(2), "Other, Version=1.2.3.4");
    const auto& root = doc.root_class();
    ASSERT_EQ(root.layout->name, "Outer");
    ASSERT_EQ(root.values.size(), 10u);
    EXPECT_EQ(std::get<Doc::Primitive>(root.values[0]).value,
              (Doc::Primitive{NrbfPrimitive::Int32, std::int64_t{-7}}.value));

    // The string was written inline, yet the member holds a Reference and the text lives in the
    // object table.
    const auto s = std::get<Doc::Reference>(root.values[1]).id;
    EXPECT_EQ(std::get<Doc::StringObject>(*doc.find(s)).value, "h\xc3\xa9llo");

    const auto& first =
        std::get<Doc::ClassObject>(*doc.find(std::get<Doc::Reference>(root.values[2]).id));
    const auto& second =
        std::get<Doc::ClassObject>(*doc.find(std::get<Doc::Reference>(root.values[3]).id));
    EXPECT_EQ(first.layout, second.layout) << "ClassWithId shares the metadata";
    EXPECT_EQ(std::get<std::int64_t>(std::get<Doc::Primitive>(first.values[0]).value),
              std::int64_t{1} << 40);
    // The first instance holds true here, so sharing a layout does not mean sharing values.
    EXPECT_EQ(std::get<bool>(std::get<Doc::Primitive>(second.values[1]).value), false);

    EXPECT_TRUE(std::holds_alternative<Doc::Null>(root.values[4]));
    const auto& values =
        std::get<Doc::ArrayObject>(*doc.find(std::get<Doc::Reference>(root.values[5]).id));
    EXPECT_EQ(values.element, NrbfPrimitive::Double);
    EXPECT_EQ(values.length, 2);
    // Asking for the wrong element type throws instead of reinterpreting the bytes of the doubles.
    EXPECT_THROW(values.int32s(), NrbfError);

    EXPECT_EQ(std::get<double>(std::get<Doc::Primitive>(root.values[6]).value), 0.25);
    EXPECT_EQ(std::get<std::string>(std::get<Doc::Primitive>(root.values[7]).value),
              "\xe2\x82\xac");
    EXPECT_EQ(std::get<std::string>(std::get<Doc::Primitive>(root.values[8]).value), "12.50");
    // Small signed integers are widened to 64 bits with their sign kept.
    EXPECT_EQ(std::get<std::int64_t>(std::get<Doc::Primitive>(root.values[9]).value), -3);
}

TEST(NrbfReader, EveryTruncationOfARealFileIsRefused) {
    const auto good = test::read_bytes(test::savefile_fixture("four_taxis.dat"));
    // An empty file would let the loop below run zero times and the test pass without checking
    // anything.
    ASSERT_FALSE(good.empty());
    // Starts with the empty prefix and stops one byte short of the whole file, which is the only
    // length that should be accepted.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_THROW(NrbfReader::read(cut), NrbfError) << "prefix of " << n << " bytes";
    }
}

// Small hand-made streams, each showing one way a file can lie.
struct Malformed {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    std::vector<std::uint8_t> (*build)();
    const char* message;
};

// Leaves the stream open, with no end record, so a case can append its own raw record.
std::vector<std::uint8_t> header_only() {
    NrbfWriter w;
    w.header(1);
    return w.take();
}

// Declares a length but supplies no elements. With 0x7fffffff eight-byte elements the claim is
// about 16 GiB, so the length must be checked against the bytes left before it is used.
std::vector<std::uint8_t> with_array_length(std::int32_t length) {
    auto b = header_only();
    b.push_back(15);
    put_i32(b, 1);
    put_i32(b, length);
    b.push_back(static_cast<std::uint8_t>(NrbfPrimitive::Int64));
    b.push_back(11);
    return b;
}

const Malformed kMalformed[] = {
    {"not a stream",
     [] {
         return std::vector<std::uint8_t>{'P', 'K', 3, 4};
     },
     "not an NRBF stream"},
    {"empty", [] { return std::vector<std::uint8_t>{}; }, "empty"},
    {"future version",
     [] {
         auto b = header_only();
         // The low byte of the major version, which follows the record byte and two four-byte ids:
         // 1 + 4 + 4 = 9.
         b[9] = 2;
         return b;
     },
     "unsupported format version"},
    {"huge array length", [] { return with_array_length(0x7fffffff); }, "exceeds the stream"},
    {"negative array length", [] { return with_array_length(-1); }, "negative array length"},
    {"huge member count",
     [] {
         auto b = header_only();
         b.push_back(5);
         put_i32(b, 1);
         b.insert(b.end(), {1, 'C'});
         // Claims 268,435,456 members and then ends, so the count itself must be refused before
         // any storage is sized from it.
         put_i32(b, 0x10000000);
         return b;
     },
     "member count"},
    {"huge string length",
     [] {
         auto b = header_only();
         b.push_back(12);
         put_i32(b, 2);
         // Lengths are stored seven bits to a byte, lowest first. Four times 0xff gives 28 one
         // bits and 0x07 adds three more, making 0x7fffffff, with a single character behind it.
         b.insert(b.end(), {0xff, 0xff, 0xff, 0xff, 0x07, 'x'});
         return b;
     },
     "truncated"},
    {"string length of six bytes",
     [] {
         auto b = header_only();
         b.push_back(12);
         put_i32(b, 2);
         // The high bit says that another byte follows. Five bytes already hold any 32-bit length,
         // so a sixth is refused whatever its value.
         b.insert(b.end(), {0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
         return b;
     },
     "string length out of range"},
    {"reference to nothing",
     [] {
         NrbfWriter w;
         w.header(1);
         w.library(2, "L");
         const std::vector<Doc::Member> m = {
             {"a", NrbfBinaryType::PrimitiveArray, NrbfPrimitive::Int32, {}, 0}};
         w.class_with_members_and_types(1, "C", m, 2);
         // Forward references are legal, so this one can only be judged once the rest of the
         // stream has been read.
         w.member_reference(42);
         w.message_end();
         return w.take();
     },
     "undefined object 42"},
    {"object defined twice",
     [] {
         NrbfWriter w;
         w.header(1);
         w.array(1, std::vector<std::int32_t>{1});
         w.array(1, std::vector<std::int32_t>{2});
         w.message_end();
         return w.take();
     },
     "defined twice"},
    {"class metadata from nowhere",
     [] {
         NrbfWriter w;
         w.header(1);
         w.class_with_id(1, 9);
         w.message_end();
         return w.take();
     },
     "unknown class metadata 9"},
    {"unknown library",
     [] {
         NrbfWriter w;
         w.header(1);
         w.class_with_members_and_types(1, "C", {}, 7);
         w.message_end();
         return w.take();
     },
     "unknown library 7"},
    {"missing root",
     [] {
         NrbfWriter w;
         // The header promises root 3, but the only object written has id 1.
         w.header(3);
         w.array(1, std::vector<std::int32_t>{1});
         w.message_end();
         return w.take();
     },
     "root object 3"},
    {"record we do not read",
     [] {
         auto b = header_only();
         b.push_back(7);  // BinaryArray
         return b;
     },
     "BinaryArray record is not supported"},
    {"bytes after the end",
     [] {
         NrbfWriter w;
         w.header(1);
         w.array(1, std::vector<std::int32_t>{});
         w.message_end();
         auto b = w.take();
         b.push_back(0);
         return b;
     },
     "stray bytes"},
    {"no end",
     [] {
         NrbfWriter w;
         w.header(1);
         // The array itself is complete; what is lacking is the end record, so a stream can't
         // simply stop after a whole object.
         w.array(1, std::vector<std::int32_t>{});
         return w.take();
     },
     "truncated"},
};

TEST(NrbfReader, RefusesMalformedStreamsWithAReason) {
    for (const auto& c : kMalformed) {
        EXPECT_THAT(refusal(c.build()), HasSubstr(c.message)) << c.name;
    }
}

TEST(NrbfReader, DeepNestingIsWalkedWithoutRecursion) {
    // A chain of inline nested objects far deeper than any call stack would survive.
    constexpr int kDepth = 200000;
    // The member is typed Object, so its value may be another inline instance of the same class.
    const std::vector<Doc::Member> link = {
        {"next", NrbfBinaryType::Object, NrbfPrimitive::Null, {}, 0}};
    NrbfWriter w;
    w.header(1);
    w.library(2, "L");
    w.class_with_members_and_types(1, "Link", link, 2);
    // Each record is the value of the previous object's only member, so the objects nest instead
    // of lying side by side: 2 inside 1, 3 inside 2, and so on down to 200000.
    for (int id = 2; id <= kDepth; ++id) w.class_with_id(id, 1);
    // One null is enough, because only the innermost object still lacks a value.
    w.object_null();
    w.message_end();
    const Doc doc = NrbfReader::read(w.bytes());
    // Ids run from 1 to kDepth with one object each; the library has an id too but is kept apart
    // from the objects.
    EXPECT_EQ(doc.objects.size(), static_cast<std::size_t>(kDepth));
    const auto& last = std::get<Doc::ClassObject>(*doc.find(kDepth));
    EXPECT_TRUE(std::holds_alternative<Doc::Null>(last.values[0]));
}

}  // namespace
}  // namespace fl
