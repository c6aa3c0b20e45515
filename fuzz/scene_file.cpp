// Feeds arbitrary text as a scene file to the reader, inside a scene build that is thrown
// away. Refusal must be a SceneError; a file that reads builds its objects and nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/runtime.hpp"
#include "engine/scene_error.hpp"
#include "engine/scene_reader.hpp"
#include "scenes/game_registry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fl::Runtime rt([] {
        auto o = fl::RuntimeOptions::for_tests();
        o.data_dir = "/nonexistent-fuzz-data";
        return o;
    }());
    const std::string text(reinterpret_cast<const char*>(data), size);
    rt.trial_build([&] {
        try {
            // Prefabs are looked for in a folder that has none.
            fl::SceneReader(fl::game_registry(), rt)
                .build_text(text, "fuzz.json", "/nonexistent-fuzz-prefabs");
        } catch (const fl::SceneError&) {
            if (!rt.staged_objects().empty()) __builtin_trap();  // refused, yet something stayed
        }
    });
    return 0;
}
