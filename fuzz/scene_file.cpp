// Feeds arbitrary text as a scene file to the reader, inside a scene build that is thrown
// away. Refusal must be a SceneError; a file that reads builds its objects and nothing else.
// The reader's parse must give the library's own document, and the start-up check must
// refuse a file exactly when, and with the line, the build does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/runtime.hpp"
#include "engine/scene_error.hpp"
#include "engine/scene_reader.hpp"
#include "scenes/game_registry.hpp"

namespace {

// The line a build of `doc` (or its check) refuses it with; empty when it reads.
std::string refusal(fl::Runtime& rt, const fl::SceneJson& doc, bool check) {
    std::string line;
    rt.trial_build([&] {
        try {
            // Prefabs are looked for in a folder that has none.
            fl::SceneReader(fl::game_registry(), rt)
                .build_doc(doc, "fuzz.json", "/nonexistent-fuzz-prefabs", check);
        } catch (const fl::SceneError& e) {
            if (!rt.staged_objects().empty()) __builtin_trap();  // refused, yet something stayed
            line = e.what();
            if (line.empty()) __builtin_trap();
        }
    });
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fl::Runtime rt([] {
        auto o = fl::RuntimeOptions::for_tests();
        o.data_dir = "/nonexistent-fuzz-data";
        return o;
    }());
    const std::string text(reinterpret_cast<const char*>(data), size);
    fl::SceneJson doc;
    try {
        doc = fl::SceneReader::parse(text, "fuzz.json");
    } catch (const fl::SceneError&) {
        // The library refuses it too.
        if (fl::SceneJson::accept(text)) __builtin_trap();
        return 0;
    }
    if (doc != fl::SceneJson::parse(text)) __builtin_trap();
    if (refusal(rt, doc, false) != refusal(rt, doc, true)) __builtin_trap();
    return 0;
}
