// Feeds arbitrary text as a stored consent string. Refusal is a nullopt with a reason; an
// accepted string writes back into one that reads the same (ranges become bit fields, the
// publisher restrictions are dropped).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ads/tc_string_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto t = fl::TcStringDecoder::decode(text, &why);
    if (!t) {
        if (why.empty()) std::abort();
        return 0;
    }
    t->publisher_restrictions = 0;
    auto again = fl::TcStringDecoder::decode(t->encode());
    if (!again || !(*again == *t)) std::abort();
    return 0;
}
