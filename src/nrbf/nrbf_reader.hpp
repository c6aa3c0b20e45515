#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "nrbf/nrbf_document.hpp"

namespace fl {

// Decodes one NRBF serialization from bytes we do not trust. It reads the records a .NET
// formatter writes for a class of primitives, strings and primitive arrays
// (SerializationHeader, BinaryLibrary, ClassWithMembersAndTypes, ClassWithId, MemberReference,
// ArraySinglePrimitive, BinaryObjectString, ObjectNull, MessageEnd) and refuses anything else.
//
// Safety rules: nested objects are walked with an explicit stack, never by recursion; nothing is
// allocated for a length the remaining bytes cannot hold; every read is bounds-checked; every
// object, metadata and library id must resolve. Failures throw NrbfError.
class NrbfReader {
  public:
    static NrbfDocument read(std::span<const std::uint8_t> bytes);

  private:
    explicit NrbfReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    struct Frame {
        NrbfDocument::ClassObject* object;
        std::size_t next_member;
    };

    NrbfDocument run();
    void read_header();
    void read_library();
    // Reads a class record (after its type byte), registers it, and pushes it for its values.
    std::int32_t read_class(bool with_id);
    std::int32_t read_array();
    std::int32_t read_string_object();
    void read_member_value(Frame& frame);
    NrbfDocument::Primitive read_primitive(NrbfPrimitive type);
    void register_object(std::int32_t id, NrbfDocument::Object object, std::size_t at);
    void check_references() const;

    void need(std::size_t n) const;
    std::size_t remaining() const { return bytes_.size() - pos_; }
    std::uint8_t u8();
    std::int32_t i32();
    std::string lps();
    template <typename T>
    T raw();

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    NrbfDocument doc_;
    std::unordered_map<std::int32_t, std::shared_ptr<const NrbfDocument::ClassLayout>> layouts_;
    std::vector<Frame> frames_;
};

}  // namespace fl
