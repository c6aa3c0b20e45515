#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "state/save_data.hpp"

namespace fl {

// SaveData <-> NRBF bytes, laid out exactly as the .NET formatter lays out the same record.
class SaveDataCodec {
  public:
    static constexpr std::string_view kLibraryName =
        "FarelineSave, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view kClassName = "SaveData";

    static std::vector<std::uint8_t> encode(const SaveData& data,
                                            std::string_view library_name = kLibraryName);
    // Accepts any library name: files written by other builds carry their own. Throws NrbfError
    // when the bytes are not a SaveData record with its 22 members in order.
    static SaveData decode(std::span<const std::uint8_t> bytes);
    // The same into a record whose arrays are reused; on failure `out` holds no meaning.
    static void decode_into(std::span<const std::uint8_t> bytes, SaveData& out);

    // The two ways decode() works. The fast path reads only the exact layout we and the .NET
    // formatter write (any library name) and answers nothing for anything else; the general
    // path decodes the object graph first and then checks its shape, with the reason on
    // failure. Both must agree wherever the fast path answers.
    static std::optional<SaveData> decode_canonical(std::span<const std::uint8_t> bytes);
    static bool decode_canonical_into(std::span<const std::uint8_t> bytes, SaveData& out);
    static SaveData decode_general(std::span<const std::uint8_t> bytes);

    // The record as JSON, member names as keys in stream order, flags as true/false.
    static nlohmann::ordered_json to_json(const SaveData& data);
};

}  // namespace fl
