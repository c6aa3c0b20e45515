/*
 * Builds an NRBF stream in out_, one record or bare value per call, using the layout NrbfReader
 * decodes. A stream starts with header and ends with message_end; between them, a class record
 * must be followed by one value for each member. Primitive members are written bare with
 * primitive, boolean or int32, while others take a full record such as member_reference,
 * object_null or object_string. Nothing here tracks ids or member counts, so keeping that order is
 * up to the caller.
 */
#include "nrbf/nrbf_writer.hpp"

#include <cstring>
#include <string>

#include "nrbf/nrbf_error.hpp"

namespace fl {
namespace {

// Gives the one-byte code that opens a record.
constexpr std::uint8_t rec(NrbfRecordType t) {
    return static_cast<std::uint8_t>(t);
}

}  // namespace

// Appends the bytes of value in the machine's own byte order, matching NrbfReader::raw. The old
// size is kept as an index because resize may move the buffer.
template <typename T>
void NrbfWriter::raw(T value) {
    const std::size_t at = out_.size();
    out_.resize(at + sizeof(T));
    std::memcpy(out_.data() + at, &value, sizeof(T));
}

// Writes the length in seven-bit groups, lowest first, then the text without a terminator. The
// limit is the largest length the reader accepts.
void NrbfWriter::lps(std::string_view text) {
    if (text.size() > 0x7fffffffu) throw NrbfError("string too long to serialise");
    auto length = static_cast<std::uint32_t>(text.size());
    while (length >= 0x80) {
        // The cast keeps the low seven bits plus the continuation bit: 300 gives 0xAC, then 300 >>
        // 7 = 2 is written as 0x02 after the loop.
        u8(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    u8(static_cast<std::uint8_t>(length));
    out_.insert(out_.end(), text.begin(), text.end());
}

void NrbfWriter::header(std::int32_t root_id, std::int32_t header_id) {
    u8(rec(NrbfRecordType::SerializedStreamHeader));
    raw(root_id);
    raw(header_id);
    // Major version 1 and minor version 0, the one pair NrbfReader::read_header accepts.
    raw(std::int32_t{1});
    raw(std::int32_t{0});
}

void NrbfWriter::library(std::int32_t library_id, std::string_view name) {
    u8(rec(NrbfRecordType::BinaryLibrary));
    raw(library_id);
    lps(name);
}

void NrbfWriter::class_with_members_and_types(std::int32_t object_id, std::string_view class_name,
                                              std::span<const NrbfDocument::Member> members,
                                              std::int32_t library_id) {
    u8(rec(NrbfRecordType::ClassWithMembersAndTypes));
    raw(object_id);
    lps(class_name);
    raw(static_cast<std::int32_t>(members.size()));
    // Names, type bytes and type details go out in three separate passes, because the reader
    // expects them by column and not member by member.
    for (const auto& m : members) lps(m.name);
    for (const auto& m : members) u8(static_cast<std::uint8_t>(m.type));
    for (const auto& m : members) {
        switch (m.type) {
            case NrbfBinaryType::Primitive:
            case NrbfBinaryType::PrimitiveArray:
                u8(static_cast<std::uint8_t>(m.primitive));
                break;
            case NrbfBinaryType::SystemClass:
                lps(m.class_name);
                break;
            case NrbfBinaryType::Class:
                lps(m.class_name);
                raw(m.library_id);
                break;
            default:
                break;
        }
    }
    // Comes last, after the member details, where read_class looks for it.
    raw(library_id);
}

// Starts another object of a class already described. metadata_id is the object_id given to an
// earlier class_with_members_and_types, and the values must follow in that class's member order.
void NrbfWriter::class_with_id(std::int32_t object_id, std::int32_t metadata_id) {
    u8(rec(NrbfRecordType::ClassWithId));
    raw(object_id);
    raw(metadata_id);
}

// A bare byte, 1 or 0, with no record code, for use as a primitive member or array element.
void NrbfWriter::boolean(bool value) {
    u8(value ? 1 : 0);
}

void NrbfWriter::int32(std::int32_t value) {
    raw(value);
}

// Writes a bare value, narrowing the widened number back to the width p.type calls for. The stored
// alternative must be the one read_primitive uses for that type, for example uint64 for Byte;
// otherwise std::get throws std::bad_variant_access.
void NrbfWriter::primitive(const NrbfDocument::Primitive& p) {
    const auto as_int = [&] { return std::get<std::int64_t>(p.value); };
    const auto as_uint = [&] { return std::get<std::uint64_t>(p.value); };
    switch (p.type) {
        case NrbfPrimitive::Boolean:
            boolean(std::get<bool>(p.value));
            break;
        case NrbfPrimitive::Byte:
            raw(static_cast<std::uint8_t>(as_uint()));
            break;
        case NrbfPrimitive::SByte:
            raw(static_cast<std::int8_t>(as_int()));
            break;
        case NrbfPrimitive::Int16:
            raw(static_cast<std::int16_t>(as_int()));
            break;
        case NrbfPrimitive::UInt16:
            raw(static_cast<std::uint16_t>(as_uint()));
            break;
        case NrbfPrimitive::Int32:
            raw(static_cast<std::int32_t>(as_int()));
            break;
        case NrbfPrimitive::UInt32:
            raw(static_cast<std::uint32_t>(as_uint()));
            break;
        case NrbfPrimitive::Int64:
        case NrbfPrimitive::TimeSpan:
            raw(as_int());
            break;
        case NrbfPrimitive::UInt64:
        case NrbfPrimitive::DateTime:
            raw(as_uint());
            break;
        case NrbfPrimitive::Single:
            raw(static_cast<float>(std::get<double>(p.value)));
            break;
        case NrbfPrimitive::Double:
            raw(std::get<double>(p.value));
            break;
        case NrbfPrimitive::Decimal:
            lps(std::get<std::string>(p.value));
            break;
        case NrbfPrimitive::Char: {
            const auto& text = std::get<std::string>(p.value);
            // Written without a length, since the reader works out the size from the UTF-8 lead
            // byte.
            out_.insert(out_.end(), text.begin(), text.end());
            break;
        }
        default:
            throw NrbfError("primitive type " + std::to_string(static_cast<int>(p.type)) +
                            " has no value");
    }
}

// Points at an object by id. The object may be written later in the stream, as the reader resolves
// references at the end.
void NrbfWriter::member_reference(std::int32_t id) {
    u8(rec(NrbfRecordType::MemberReference));
    raw(id);
}

void NrbfWriter::object_null() {
    u8(rec(NrbfRecordType::ObjectNull));
}

// Defines a string object under its own id, which must be non-zero and unused, or the reader
// refuses the stream.
void NrbfWriter::object_string(std::int32_t object_id, std::string_view value) {
    u8(rec(NrbfRecordType::BinaryObjectString));
    raw(object_id);
    lps(value);
}

void NrbfWriter::array(std::int32_t object_id, std::span<const std::int32_t> values) {
    u8(rec(NrbfRecordType::ArraySinglePrimitive));
    raw(object_id);
    raw(static_cast<std::int32_t>(values.size()));
    u8(static_cast<std::uint8_t>(NrbfPrimitive::Int32));
    const std::size_t at = out_.size();
    out_.resize(at + values.size_bytes());
    // An empty span may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!values.empty()) std::memcpy(out_.data() + at, values.data(), values.size_bytes());
}

// std::vector<bool> does not expose its elements as an array of bytes, so they are written one at
// a time, a byte each.
void NrbfWriter::array(std::int32_t object_id, const std::vector<bool>& values) {
    u8(rec(NrbfRecordType::ArraySinglePrimitive));
    raw(object_id);
    raw(static_cast<std::int32_t>(values.size()));
    u8(static_cast<std::uint8_t>(NrbfPrimitive::Boolean));
    for (bool v : values) boolean(v);
}

// Copies the stored bytes unchanged. The length is written as given, so raw must hold exactly
// length times the element size, or the reader loses its place.
void NrbfWriter::array(std::int32_t object_id, const NrbfDocument::ArrayObject& array) {
    u8(rec(NrbfRecordType::ArraySinglePrimitive));
    raw(object_id);
    raw(array.length);
    u8(static_cast<std::uint8_t>(array.element));
    out_.insert(out_.end(), array.raw.begin(), array.raw.end());
}

void NrbfWriter::message_end() {
    u8(rec(NrbfRecordType::MessageEnd));
}

}  // namespace fl
