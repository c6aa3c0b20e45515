/*
 * Converts a SaveData record to and from the .NET binary serialisation format, and to JSON. One
 * table, kArrays, drives the class layout, the object ids, the array records and the JSON keys, so
 * writer and readers stay in step. Decoding first tries a strict pass that matches the exact byte
 * layout encode() produces; if that declines, the bytes go through the full NRBF reader, which
 * allows other ids and record orders but still insists on the same class and members.
 */
#include "state/save_data_codec.hpp"

#include <array>
#include <cstring>
#include <string>
#include <variant>

#include "nrbf/nrbf_error.hpp"
#include "nrbf/nrbf_reader.hpp"
#include "nrbf/nrbf_writer.hpp"

namespace fl {
namespace {

using IntArray = std::vector<std::int32_t> SaveData::*;
using BoolArray = std::vector<bool> SaveData::*;

// Pairs a stream name with a pointer to the SaveData field. The variant's alternative also tells
// the element type, so there is no separate type tag to keep in line.
struct ArrayMember {
    std::string_view name;
    std::variant<IntArray, BoolArray> field;
};

// Stream order; currentVehicle comes first and is not an array.
const std::array<ArrayMember, 21> kArrays = {{
    {"carColorIds", &SaveData::carColorIds},
    {"carDecalIds", &SaveData::carDecalIds},
    {"carRimIds", &SaveData::carRimIds},
    {"carSignIds", &SaveData::carSignIds},
    {"carCountPurchase", &SaveData::carCountPurchase},
    {"car1ColorPurchase", &SaveData::car1ColorPurchase},
    {"car2ColorPurchase", &SaveData::car2ColorPurchase},
    {"car3ColorPurchase", &SaveData::car3ColorPurchase},
    {"car4ColorPurchase", &SaveData::car4ColorPurchase},
    {"car1DecalPurchase", &SaveData::car1DecalPurchase},
    {"car2DecalPurchase", &SaveData::car2DecalPurchase},
    {"car3DecalPurchase", &SaveData::car3DecalPurchase},
    {"car4DecalPurchase", &SaveData::car4DecalPurchase},
    {"car1RimPurchase", &SaveData::car1RimPurchase},
    {"car2RimPurchase", &SaveData::car2RimPurchase},
    {"car3RimPurchase", &SaveData::car3RimPurchase},
    {"car4RimPurchase", &SaveData::car4RimPurchase},
    {"car1BoardPurchase", &SaveData::car1BoardPurchase},
    {"car2BoardPurchase", &SaveData::car2BoardPurchase},
    {"car3BoardPurchase", &SaveData::car3BoardPurchase},
    {"car4BoardPurchase", &SaveData::car4BoardPurchase},
}};

constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
// Arrays take consecutive ids in table order: kArrays[0] is 3 and kArrays[20] is 23. The strict
// decoder expects exactly these numbers.
constexpr std::int32_t kFirstArrayId = 3;

NrbfPrimitive element_of(const ArrayMember& a) {
    return std::holds_alternative<IntArray>(a.field) ? NrbfPrimitive::Int32
                                                     : NrbfPrimitive::Boolean;
}

// Built once, on first use. currentVehicle goes in front, so kArrays[k] is member k + 1 here and
// in the values of a decoded root object.
const std::vector<NrbfDocument::Member>& layout() {
    static const std::vector<NrbfDocument::Member> members = [] {
        std::vector<NrbfDocument::Member> m;
        m.push_back({"currentVehicle", NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}, 0});
        for (const auto& a : kArrays) {
            m.push_back(
                {std::string(a.name), NrbfBinaryType::PrimitiveArray, element_of(a), {}, 0});
        }
        return m;
    }();
    return members;
}

// The class record exactly as we (and the .NET formatter) write it.
const std::vector<std::uint8_t>& canonical_class_record() {
    // Made with the same writer call and arguments as in encode(), so the strict decoder can check
    // the class name, the member names and their types in a single byte comparison.
    static const std::vector<std::uint8_t> bytes = [] {
        NrbfWriter w;
        w.class_with_members_and_types(kRootId, SaveDataCodec::kClassName, layout(), kLibraryId);
        return w.take();
    }();
    return bytes;
}

// Bounds-checked little-endian reads for the fast path; any shortfall just means "not the
// canonical layout".
struct Cursor {
    std::span<const std::uint8_t> b;
    std::size_t pos = 0;
    // Sticky: after one failed read it stays false, later reads return 0 or false, and pos no
    // longer moves. Callers can therefore chain several reads and test the outcome at the end.
    bool ok = true;

    bool take(std::size_t n) {
        // pos never passes b.size(), so the subtraction cannot wrap. Comparing with the remaining
        // length also avoids an overflow that pos + n could have.
        if (!ok || n > b.size() - pos) return ok = false;
        return true;
    }
    std::uint8_t u8() {
        if (!take(1)) return 0;
        return b[pos++];
    }
    std::int32_t i32() {
        if (!take(4)) return 0;
        // memcpy is used because pos need not be aligned for an int32. The bytes are taken in host
        // order, which matches the stream on little-endian machines.
        std::int32_t v;
        std::memcpy(&v, b.data() + pos, 4);
        pos += 4;
        return v;
    }
    bool expect(std::span<const std::uint8_t> want) {
        if (!take(want.size()) || std::memcmp(b.data() + pos, want.data(), want.size()) != 0)
            return ok = false;
        pos += want.size();
        return true;
    }
    // Skips a string whose length comes first in groups of 7 bits, lowest group first, with the
    // high bit meaning that more follow. Bytes 0x80 0x01 give 0 + (1 << 7) = 128. If the input
    // ends early, u8() returns 0, which ends the loop, and take() then reports the failure.
    bool skip_lps() {
        std::uint32_t length = 0;
        for (int shift = 0; ok; shift += 7) {
            const std::uint8_t c = u8();
            // The fifth byte may add only 3 bits, 28 + 3 = 31, which keeps the length below 2^31.
            // A continuation bit here also exceeds 0x07, so the shift never reaches 35.
            if (shift == 28 && c > 0x07) return ok = false;
            length |= static_cast<std::uint32_t>(c & 0x7f) << shift;
            if ((c & 0x80) == 0) break;
        }
        if (!take(length)) return false;
        pos += length;
        return true;
    }
};

}  // namespace

std::vector<std::uint8_t> SaveDataCodec::encode(const SaveData& data,
                                                std::string_view library_name) {
    NrbfWriter w;
    w.reserve(1024);
    w.header(kRootId);
    w.library(kLibraryId, library_name);
    w.class_with_members_and_types(kRootId, kClassName, layout(), kLibraryId);
    w.int32(data.currentVehicle);
    // The class record is followed by its values in layout order. For arrays the value is just a
    // reference to an id, and the array records themselves come after all the references.
    for (std::size_t k = 0; k < kArrays.size(); ++k) {
        w.member_reference(kFirstArrayId + static_cast<std::int32_t>(k));
    }
    for (std::size_t k = 0; k < kArrays.size(); ++k) {
        const auto id = kFirstArrayId + static_cast<std::int32_t>(k);
        // The visited pointer type makes data.*field an int or a bool vector, which selects the
        // matching array overload of the writer.
        std::visit([&](auto field) { w.array(id, data.*field); }, kArrays[k].field);
    }
    w.message_end();
    return w.take();
}

std::optional<SaveData> SaveDataCodec::decode_canonical(std::span<const std::uint8_t> bytes) {
    SaveData out;
    if (!decode_canonical_into(bytes, out)) return std::nullopt;
    return out;
}

// Returns false instead of throwing when the bytes are not the canonical layout. By then `out` may
// already be partly overwritten, so its content counts only after a true result.
bool SaveDataCodec::decode_canonical_into(std::span<const std::uint8_t> bytes, SaveData& out) {
    static const std::vector<std::uint8_t> header = [] {
        NrbfWriter w;
        w.header(kRootId);
        return w.take();
    }();
    Cursor c{bytes};
    // The result needs no test here: after a mismatch i32() yields 0, which is not kLibraryId, and
    // the function returns false.
    c.expect(header);
    if (c.u8() != static_cast<std::uint8_t>(NrbfRecordType::BinaryLibrary)) return false;
    if (c.i32() != kLibraryId) return false;
    // The library name is stepped over without a comparison, so encode() may have been given any
    // name.
    c.skip_lps();
    c.expect(canonical_class_record());
    out.currentVehicle = c.i32();
    for (std::size_t k = 0; k < kArrays.size() && c.ok; ++k) {
        if (c.u8() != static_cast<std::uint8_t>(NrbfRecordType::MemberReference) ||
            c.i32() != kFirstArrayId + static_cast<std::int32_t>(k))
            return false;
    }
    for (std::size_t k = 0; k < kArrays.size() && c.ok; ++k) {
        const auto& a = kArrays[k];
        if (c.u8() != static_cast<std::uint8_t>(NrbfRecordType::ArraySinglePrimitive) ||
            c.i32() != kFirstArrayId + static_cast<std::int32_t>(k))
            return false;
        const std::int32_t length = c.i32();
        if (c.u8() != static_cast<std::uint8_t>(element_of(a)) || length < 0) return false;
        const auto n = static_cast<std::size_t>(length);
        if (const auto* f = std::get_if<IntArray>(&a.field)) {
            // Dividing avoids an overflow in n * 4 where size_t has 32 bits: 0x40000000 * 4 would
            // wrap to 0. The check precedes resize, so a length larger than the input can back
            // never causes an allocation; with 100 bytes left n may be at most 25.
            if (n > (bytes.size() - c.pos) / 4 || !c.take(n * 4)) return false;
            auto& v = out.*(*f);
            v.resize(n);
            // For an empty vector data() may be null, which memcpy does not allow even for zero
            // bytes.
            if (n != 0) std::memcpy(v.data(), bytes.data() + c.pos, n * 4);
            c.pos += n * 4;
        } else {
            if (!c.take(n)) return false;
            auto& v = out.*std::get<BoolArray>(a.field);
            v.resize(n);
            // vector<bool> packs its values into bits, so the bytes are converted one at a time.
            // Every non-zero byte counts as true.
            for (std::size_t i = 0; i < n; ++i) v[i] = bytes[c.pos + i] != 0;
            c.pos += n;
        }
    }
    // Also catches failures in the unchecked reads above, and refuses input with bytes left after
    // the end record.
    if (c.u8() != static_cast<std::uint8_t>(NrbfRecordType::MessageEnd) || !c.ok ||
        c.pos != bytes.size())
        return false;
    return true;
}

SaveData SaveDataCodec::decode(std::span<const std::uint8_t> bytes) {
    SaveData out;
    decode_into(bytes, out);
    return out;
}

// decode_general returns a whole new record, which replaces whatever the strict pass had written.
// If it throws, the assignment does not happen and `out` may keep those partial values.
void SaveDataCodec::decode_into(std::span<const std::uint8_t> bytes, SaveData& out) {
    if (!decode_canonical_into(bytes, out)) out = decode_general(bytes);
}

SaveData SaveDataCodec::decode_general(std::span<const std::uint8_t> bytes) {
    const NrbfDocument doc = NrbfReader::read(bytes);
    const auto& root = doc.root_class();
    const auto& members = root.layout->members;
    if (root.layout->name != kClassName) {
        throw NrbfError("root class is \"" + root.layout->name + "\", expected \"SaveData\"");
    }
    const auto& expected = layout();
    // Comes before the loop, which indexes members[k] for each expected member.
    if (members.size() != expected.size()) {
        throw NrbfError("SaveData has " + std::to_string(members.size()) + " members, expected " +
                        std::to_string(expected.size()));
    }
    // Names are compared by position, not looked up, because the values below are read by index.
    // The same members in another order are refused.
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const auto& got = members[k];
        const auto& want = expected[k];
        if (got.name != want.name) {
            throw NrbfError("SaveData member " + std::to_string(k + 1) + " is \"" + got.name +
                            "\", expected \"" + want.name + "\"");
        }
        if (got.type != want.type || got.primitive != want.primitive) {
            throw NrbfError("SaveData member " + want.name + " has the wrong type");
        }
    }

    SaveData out;
    // The layout check has established that member 0 is an Int32. The document holds it as a
    // 64-bit integer, so it is narrowed here.
    out.currentVehicle = static_cast<std::int32_t>(
        std::get<std::int64_t>(std::get<NrbfDocument::Primitive>(root.values[0]).value));
    for (std::size_t k = 0; k < kArrays.size(); ++k) {
        const auto& a = kArrays[k];
        // The + 1 steps over currentVehicle at index 0: carCountPurchase is kArrays[4] and its
        // value is at index 5.
        const auto* ref = std::get_if<NrbfDocument::Reference>(&root.values[k + 1]);
        if (ref == nullptr) throw NrbfError("SaveData member " + std::string(a.name) + " is null");
        const auto* array = std::get_if<NrbfDocument::ArrayObject>(doc.find(ref->id));
        // get_if yields null both for a null pointer and for an object of another kind, so either
        // case ends in the same error. The element check makes the int32s() or booleans() call
        // below match the array.
        if (array == nullptr || array->element != element_of(a)) {
            throw NrbfError("SaveData member " + std::string(a.name) +
                            " does not refer to an array of " +
                            std::string(nrbf_primitive_name(element_of(a))));
        }
        if (const auto* f = std::get_if<IntArray>(&a.field)) {
            out.*(*f) = array->int32s();
        } else {
            out.*std::get<BoolArray>(a.field) = array->booleans();
        }
    }
    return out;
}

// ordered_json keeps insertion order, so the keys appear in stream order instead of sorted by
// name.
nlohmann::ordered_json SaveDataCodec::to_json(const SaveData& data) {
    nlohmann::ordered_json out;
    out["currentVehicle"] = data.currentVehicle;
    for (const auto& a : kArrays) {
        std::visit([&](auto field) { out[std::string(a.name)] = data.*field; }, a.field);
    }
    return out;
}

}  // namespace fl
