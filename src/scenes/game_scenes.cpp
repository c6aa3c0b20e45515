#include "scenes/game_scenes.hpp"

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"

namespace fl {

void register_game_scenes(SceneManager& scenes) {
    scenes.register_scene(
        "splash", [](SceneBuild& b) { b.step([&rt = b.runtime] { rt.create("Splash"); }); });
    scenes.register_scene(
        "mainmenu", [](SceneBuild& b) { b.step([&rt = b.runtime] { rt.create("mainmenu"); }); });
}

void install_autoplay(Runtime& rt) {
    rt.log().warning("autoplay: no bot for this build yet");
}

int autoplay_exit_code(Runtime&) {
    return 0;
}

}  // namespace fl
