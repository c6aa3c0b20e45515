// Feeds arbitrary bytes to the NRBF reader and the save-record decoder. Refusal must be an
// NrbfError; anything else escaping, a sanitizer report or a round trip that changes the
// record is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/nrbf_error.hpp"
#include "platform/nrbf_reader.hpp"
#include "state/save_data_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        (void)fl::NrbfReader::read(bytes);
    } catch (const fl::NrbfError&) {
    }
    try {
        const fl::SaveData record = fl::SaveDataCodec::decode(bytes);
        const auto again = fl::SaveDataCodec::decode(fl::SaveDataCodec::encode(record));
        if (!(again == record)) std::abort();
    } catch (const fl::NrbfError&) {
    }
    return 0;
}
