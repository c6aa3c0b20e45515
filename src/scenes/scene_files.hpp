#pragma once
// Scenes as files: a scene whose file is in the assets' "scenes" folder is built from it,
// any scene can be written out as a file, and a file can be tried before it replaces a scene.
#include <string>

#include "engine/scene_field_codec.hpp"
#include "engine/scene_manager.hpp"

namespace fl {

class Runtime;

class SceneFiles {
  public:
    // "<assets>/scenes/<scene>.json".
    static std::string path_of(const std::string& scene);
    static bool exists(const std::string& scene);
    // Builds from the scene's file when there is one (looked up at each load, so --assets
    // and a designer's edits count), else with `code` (null: the file is the scene).
    static SceneBuilder prefer_file(const std::string& scene, SceneBuilder code);
    // The scene as its builder makes it, before any of its lifecycle runs. Throws SceneError.
    static SceneJson dump(Runtime& rt, const std::string& scene);
    // Reads the file as its load would, without making what only a load needs (a check of
    // SceneReader's), and throws away what it made; SceneError when it would be refused. With
    // `keep`, the next load of the file builds from what the check read (while the file is
    // unchanged) rather than reading it again.
    static void check(Runtime& rt, const std::string& path, bool keep = false);
    // Tries the file of every scene of the build that has one; false with the first error.
    // The file of the scene `keep` names is kept for its load.
    static bool check_all(Runtime& rt, std::string& why, const std::string& keep = "");
    // F5 reloads the current scene from its file, once the file reads; a file that would be
    // refused leaves the scene as it is and says why in the log.
    static void install_reload_key(Runtime& rt);
};

}  // namespace fl
