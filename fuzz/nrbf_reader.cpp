// Feeds arbitrary bytes to the NRBF reader and the save-record decoder. Refusal must be an
// NrbfError; anything else escaping, a sanitizer report, the two decoders disagreeing or a
// round trip that changes the record is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "nrbf/nrbf_error.hpp"
#include "nrbf/nrbf_reader.hpp"
#include "state/save_data_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        (void)fl::NrbfReader::read(bytes);
    } catch (const fl::NrbfError&) {
    }
    // The fast path may decline anything, but whatever it accepts the general path must
    // accept with the same values.
    const auto fast = fl::SaveDataCodec::decode_canonical(bytes);
    try {
        const fl::SaveData record = fl::SaveDataCodec::decode_general(bytes);
        if (fast && !(*fast == record)) std::abort();
        const auto again = fl::SaveDataCodec::decode(fl::SaveDataCodec::encode(record));
        if (!(again == record)) std::abort();
    } catch (const fl::NrbfError&) {
        if (fast) std::abort();
    }
    return 0;
}
