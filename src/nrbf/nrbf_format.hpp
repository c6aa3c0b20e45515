/*
 * Names the one-byte codes of the stream and answers three questions about primitive codes: how
 * many bytes a value takes, whether a code can carry a value, and what to call it in a message.
 * The functions are constexpr and keep no state, so they can be used at compile time too.
 */
#pragma once

// Wire constants of the .NET binary serialization stream (MS-NRBF) that our save file uses.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fl {

// On a big-endian target the build stops here, since a plain memcpy such as the one in
// NrbfDocument's int32s() would give numbers with their bytes reversed.
static_assert(std::endian::native == std::endian::little,
              "the NRBF codec copies little-endian values straight from the stream");

// The numbers belong to the format and must not be changed. They jump from 17 to 21, so each is
// written out.
enum class NrbfRecordType : std::uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// Tells what kind of type a class member has. Some kinds need a further detail, which
// NrbfDocument::Member keeps beside this code.
enum class NrbfBinaryType : std::uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// There is no code 4. A cast from a byte does not check this, so test the byte with
// nrbf_is_value_primitive() first where a value is expected.
enum class NrbfPrimitive : std::uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

// Size in the stream of one value, or 0 for the variable-length kinds (Char, Decimal) and the
// codes that never carry a value.
constexpr std::size_t nrbf_primitive_size(NrbfPrimitive p) {
    // Multiplied by a count, this gives the length of a packed array: 10 Int32 values take 10 * 4
    // = 40 bytes. A result of 0 means the length cannot be worked out this way.
    switch (p) {
        case NrbfPrimitive::Boolean:
        case NrbfPrimitive::Byte:
        case NrbfPrimitive::SByte:
            return 1;
        case NrbfPrimitive::Int16:
        case NrbfPrimitive::UInt16:
            return 2;
        case NrbfPrimitive::Int32:
        case NrbfPrimitive::UInt32:
        case NrbfPrimitive::Single:
            return 4;
        case NrbfPrimitive::Double:
        case NrbfPrimitive::Int64:
        case NrbfPrimitive::UInt64:
        case NrbfPrimitive::TimeSpan:
        case NrbfPrimitive::DateTime:
            return 8;
        // Also catches numbers that match no enumerator, such as 4.
        default:
            return 0;
    }
}

// Takes the raw byte so that it can be tested before a cast. 8 passes; 0, 4, 17 (Null) and 18
// (String) do not, although the last two are enumerators.
constexpr bool nrbf_is_value_primitive(std::uint8_t code) {
    return code >= 1 && code <= 16 && code != 4;
}

// The views point at string literals, so they stay valid for the whole run.
constexpr std::string_view nrbf_primitive_name(NrbfPrimitive p) {
    switch (p) {
        case NrbfPrimitive::Boolean:
            return "Boolean";
        case NrbfPrimitive::Byte:
            return "Byte";
        case NrbfPrimitive::Char:
            return "Char";
        case NrbfPrimitive::Decimal:
            return "Decimal";
        case NrbfPrimitive::Double:
            return "Double";
        case NrbfPrimitive::Int16:
            return "Int16";
        case NrbfPrimitive::Int32:
            return "Int32";
        case NrbfPrimitive::Int64:
            return "Int64";
        case NrbfPrimitive::SByte:
            return "SByte";
        case NrbfPrimitive::Single:
            return "Single";
        case NrbfPrimitive::TimeSpan:
            return "TimeSpan";
        case NrbfPrimitive::DateTime:
            return "DateTime";
        case NrbfPrimitive::UInt16:
            return "UInt16";
        case NrbfPrimitive::UInt32:
            return "UInt32";
        case NrbfPrimitive::UInt64:
            return "UInt64";
        case NrbfPrimitive::Null:
            return "Null";
        case NrbfPrimitive::String:
            return "String";
    }
    // Reached only by a number outside the enum. With no default in the switch, compilers can warn
    // when a new enumerator has no name.
    return "unknown";
}

}  // namespace fl
