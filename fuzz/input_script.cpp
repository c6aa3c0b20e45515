// Feeds arbitrary text to the --script reader. It accepts or names the bad line; whatever it
// accepts replays each action exactly once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "render/input_script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fl::render::InputScript script;
    std::string error;
    if (!script.parse(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    const std::size_t total = script.actions().size();
    std::size_t handed = script.due(1e300, 1 << 30).size();
    if (handed != total || !script.finished() || !script.due(1e300, 1 << 30).empty()) std::abort();
    return 0;
}
