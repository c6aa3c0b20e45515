/*
 * Builds scenes from JSON files, checks such files by trial builds and writes built scenes back
 * out. A check can leave its parsed document in a process-wide list, from which the builder made
 * by prefer_file() takes it at the next load. The reload key relies on this: it checks the file
 * first and starts the load only when the check did not throw, so a refused file never replaces
 * the running scene.
 */
#include "scenes/scene_files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/assets.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_error.hpp"
#include "engine/scene_reader.hpp"
#include "engine/scene_writer.hpp"
#include "scenes/game_registry.hpp"

namespace fl {

namespace {

// A file the check parsed, for the load that follows (at start-up, after F5) to build without
// reading and parsing it again; taken once, and only while the file on disk is unchanged.
struct Parsed {
    std::string path;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    std::shared_ptr<const SceneJson> doc;
    std::shared_ptr<SceneReader::Parsed> prefabs;  // those its check read
};
std::vector<Parsed>& parsed() {
    static std::vector<Parsed> files;
    return files;
}

// The error_code overloads keep a missing file from throwing; false means that size or time could
// not be read.
bool stamp(const std::string& path, std::uintmax_t& size, std::filesystem::file_time_type& time) {
    std::error_code ec, ec2;
    size = std::filesystem::file_size(path, ec);
    time = std::filesystem::last_write_time(path, ec2);
    return !ec && !ec2;
}

std::string dir_of(const std::string& path) {
    return std::filesystem::path(path).parent_path().string();
}

// Removes the entry even when it is stale. A null doc, from no entry or a changed file, tells the
// caller to read the file itself.
Parsed take_parsed(const std::string& path) {
    auto& files = parsed();
    auto it =
        std::find_if(files.begin(), files.end(), [&](const Parsed& p) { return p.path == path; });
    if (it == files.end()) return {};
    Parsed p = std::move(*it);
    files.erase(it);
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    // The prefabs tell for themselves whether they changed since.
    if (!stamp(path, size, time) || size != p.size || time != p.time) p.doc = nullptr;
    return p;
}

// The check of one file, with the prefabs the checks before it parsed.
void check_file(Runtime& rt, const std::string& path, bool keep,
                const std::shared_ptr<SceneReader::Parsed>& prefabs) {
    Parsed p{path, 0, {}, nullptr, prefabs};
    // Stamped before the text is read, so an edit made during the check gives a later stamp and
    // take_parsed() drops the document.
    const bool stamped = stamp(path, p.size, p.time);
    std::ifstream in(path, std::ios::binary);
    // A file the reader would refuse unread (none, not a file, too large) goes to the reader.
    if (!stamped || !std::filesystem::is_regular_file(path) || !in || p.size > (64u << 20)) {
        rt.trial_build([&rt, &path] { SceneReader(game_registry(), rt).build_file(path); });
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto doc = std::make_shared<const SceneJson>(SceneReader::parse(text.str(), path));
    rt.trial_build([&rt, &path, &doc, &prefabs] {
        SceneReader reader(game_registry(), rt);
        reader.use_parsed(prefabs);
        reader.build_doc(*doc, path, dir_of(path), true);
    });
    // Drops any older entry for this path, so the list holds at most one per file.
    take_parsed(path);
    if (!keep) return;
    p.doc = std::move(doc);
    parsed().push_back(std::move(p));
}

}  // namespace

std::string SceneFiles::path_of(const std::string& scene) {
    return asset_path("scenes/" + scene + ".json");
}

bool SceneFiles::exists(const std::string& scene) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path_of(scene), ec);
}

SceneBuilder SceneFiles::prefer_file(const std::string& scene, SceneBuilder code) {
    return [scene, code](SceneBuild& b) {
        // With no fallback code the file path is taken even when the file is missing, and a
        // refusal is logged as an error.
        if (code && !exists(scene)) {
            code(b);
            return;
        }
        Runtime& rt = b.runtime;
        const std::string path = path_of(scene);
        auto refused = [&rt](const SceneError& e) { rt.log().error(e.what()); };
        SceneReader reader(game_registry(), rt);
        if (Parsed p = take_parsed(path); p.doc) {
            reader.use_parsed(std::move(p.prefabs));
            reader.queue_doc(b, std::move(p.doc), path, dir_of(path), refused);
        } else {
            reader.queue_file(b, path, refused);
        }
    };
}

// Runs a real load but holds back its activation, then writes the staged objects together with the
// build steps that made them.
SceneJson SceneFiles::dump(Runtime& rt, const std::string& scene) {
    if (rt.scenes().index_of(scene) < 0) throw SceneError("no scene named '" + scene + "'");
    auto load = rt.scenes().load_async(scene);
    load->allow_scene_activation = false;
    // One build step a frame; nothing else exists yet, so the frames run only the build.
    const std::vector<double> weights = load->step_weights();
    std::vector<SceneWriter::Step> steps;
    // Progress stops at 0.9 while activation is held back, which marks the build as done; the
    // 10000 frames bound a load that never gets there.
    for (int i = 0; i < 10000 && load->progress() < 0.9f; ++i) {
        // The count before the frame is the index of the first object the step adds: with 12
        // objects staged, the step is stored as {12, its weight}. Frames that ran no step store
        // nothing.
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

void SceneFiles::check(Runtime& rt, const std::string& path, bool keep) {
    check_file(rt, path, keep, SceneReader::new_parsed());
}

// Stops at the first refused file, so `why` holds one message and later scenes are not tried.
// Scenes without a file are skipped.
bool SceneFiles::check_all(Runtime& rt, std::string& why, const std::string& keep) {
    // A prefab several scenes instance is parsed once for all of them.
    const auto prefabs = SceneReader::new_parsed();
    for (int i = 0; i < rt.scenes().scene_count(); ++i) {
        const std::string& name = rt.scenes().name_of(i);
        if (!exists(name)) continue;
        try {
            check_file(rt, path_of(name), name == keep, prefabs);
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
            // Keeping the parsed document lets the load below build from it without a second read.
            check(rt, path_of(name), true);
        } catch (const SceneError& e) {
            rt.log().error("designer: " + std::string(e.what()));
            return;
        }
        rt.log().info("designer: reloading '" + name + "' from " + path_of(name));
        rt.scenes().load(name);
    });
}

}  // namespace fl
