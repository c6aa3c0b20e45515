#include "scenes/scene_files.hpp"

#include <filesystem>

#include "engine/assets.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_error.hpp"
#include "engine/scene_reader.hpp"
#include "engine/scene_writer.hpp"
#include "scenes/game_registry.hpp"

namespace fl {

std::string SceneFiles::path_of(const std::string& scene) {
    return asset_path("scenes/" + scene + ".json");
}

bool SceneFiles::exists(const std::string& scene) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path_of(scene), ec);
}

SceneBuilder SceneFiles::prefer_file(const std::string& scene, SceneBuilder code) {
    return [scene, code](SceneBuild& b) {
        if (code && !exists(scene)) {
            code(b);
            return;
        }
        Runtime& rt = b.runtime;
        SceneReader(game_registry(), rt).queue_file(b, path_of(scene), [&rt](const SceneError& e) {
            rt.log().error(e.what());
        });
    };
}

SceneJson SceneFiles::dump(Runtime& rt, const std::string& scene) {
    if (rt.scenes().index_of(scene) < 0) throw SceneError("no scene named '" + scene + "'");
    auto load = rt.scenes().load_async(scene);
    load->allow_scene_activation = false;
    // One build step a frame; nothing else exists yet, so the frames run only the build.
    const std::vector<double> weights = load->step_weights();
    std::vector<SceneWriter::Step> steps;
    for (int i = 0; i < 10000 && load->progress() < 0.9f; ++i) {
        const std::size_t before = rt.staged_objects().size();
        const std::size_t run = load->steps_run();
        rt.frame(1.0 / 60.0);
        if (load->steps_run() > run && run < weights.size())
            steps.push_back({before, weights[run]});
    }
    std::vector<const GameObject*> objects;
    for (const auto& o : rt.staged_objects()) objects.push_back(o.get());
    return SceneWriter(game_registry()).write(objects, scene, steps);
}

void SceneFiles::check(Runtime& rt, const std::string& path) {
    rt.trial_build([&rt, &path] { SceneReader(game_registry(), rt).build_file(path); });
}

bool SceneFiles::check_all(Runtime& rt, std::string& why) {
    for (int i = 0; i < rt.scenes().scene_count(); ++i) {
        const std::string& name = rt.scenes().name_of(i);
        if (!exists(name)) continue;
        try {
            check(rt, path_of(name));
        } catch (const SceneError& e) {
            why = e.what();
            return false;
        }
    }
    return true;
}

void SceneFiles::install_reload_key(Runtime& rt) {
    rt.add_frame_hook([&rt] {
        if (!rt.input().key_down(Key::F5) || rt.scenes().load_pending()) return;
        const std::string name = rt.scenes().active_name();
        if (!exists(name)) {
            rt.log().warning("designer: the scene '" + name + "' has no file " + path_of(name));
            return;
        }
        try {
            check(rt, path_of(name));
        } catch (const SceneError& e) {
            rt.log().error("designer: " + std::string(e.what()));
            return;
        }
        rt.log().info("designer: reloading '" + name + "' from " + path_of(name));
        rt.scenes().load(name);
    });
}

}  // namespace fl
