#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "nrbf/nrbf_document.hpp"

namespace fl {

// Appends NRBF records to a byte buffer, in the order the caller gives them. The caller owns
// the object graph: which ids exist and that every reference it writes is defined somewhere.
class NrbfWriter {
  public:
    void header(std::int32_t root_id, std::int32_t header_id = -1);
    void library(std::int32_t library_id, std::string_view name);
    // Metadata of a class; the member values must follow, in member order.
    void class_with_members_and_types(std::int32_t object_id, std::string_view class_name,
                                      std::span<const NrbfDocument::Member> members,
                                      std::int32_t library_id);
    void class_with_id(std::int32_t object_id, std::int32_t metadata_id);

    void boolean(bool value);
    void int32(std::int32_t value);
    void primitive(const NrbfDocument::Primitive& value);
    void member_reference(std::int32_t id);
    void object_null();
    void object_string(std::int32_t object_id, std::string_view value);

    void array(std::int32_t object_id, std::span<const std::int32_t> values);
    void array(std::int32_t object_id, const std::vector<bool>& values);
    // Any decoded primitive array, bytes as they were read.
    void array(std::int32_t object_id, const NrbfDocument::ArrayObject& array);

    void message_end();

    const std::vector<std::uint8_t>& bytes() const { return out_; }
    std::vector<std::uint8_t> take() { return std::move(out_); }
    void reserve(std::size_t n) { out_.reserve(n); }

  private:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void lps(std::string_view text);
    template <typename T>
    void raw(T value);

    std::vector<std::uint8_t> out_;
};

}  // namespace fl
