#pragma once
// Builds a scene from a scene file into the scene build under way, through the steps a
// builder in code takes: objects made in file order, components added, fields set, and the
// engine's lifecycle once the scene activates. Any error refuses the file as a whole: what
// was made of it goes, and SceneError says, in one line, the file, the object and the field.
#include <functional>
#include <memory>
#include <string>

#include "engine/component_registry.hpp"
#include "engine/scene_error.hpp"

namespace fl {

class Runtime;
class SceneBuild;

class SceneReader {
  public:
    SceneReader(const ComponentRegistry& registry, Runtime& rt) : registry_(registry), rt_(rt) {}
    // Files parsed once for every build that reads them: the prefabs a file instances (each
    // once, however many instances), shared by the start-up check of every scene and the
    // first load after it; an entry serves while its file is unchanged on disk.
    class Parsed;
    static std::shared_ptr<Parsed> new_parsed();
    void use_parsed(std::shared_ptr<Parsed> p) { parsed_ = std::move(p); }
    // A file on disk; prefabs it names are found beside it.
    void build_file(const std::string& path) const;
    // Text read elsewhere; `label` names it in errors, `dir` is where its prefabs are.
    void build_text(const std::string& text, const std::string& label,
                    const std::string& dir = ".") const;
    // Queues the file's build in the steps it marks, as a builder in code queues its own: an
    // entry {"step": weight} of the objects list ends a step and opens the next, of that
    // weight (a mark that opens the list weighs the first step, else it weighs 1). The file
    // is read now; each step makes its objects, the last sets every field. An error in any
    // step refuses the file whole (what it made goes) and is handed to `refused`.
    void queue_file(SceneBuild& b, const std::string& path,
                    std::function<void(const SceneError&)> refused) const;
    void queue_text(SceneBuild& b, std::string text, const std::string& label,
                    const std::string& dir, std::function<void(const SceneError&)> refused) const;
    // A file already parsed (see parse), kept until its last step has run.
    void queue_doc(SceneBuild& b, std::shared_ptr<const SceneJson> doc, const std::string& label,
                   const std::string& dir, std::function<void(const SceneError&)> refused) const;
    // With `check`, a check of the file that costs what a check should: every name, type,
    // reference and argument is read and refused as the build refuses it, in the same line,
    // but what costs and only a build needs is not made (the game's named meshes).
    void build_doc(const SceneJson& doc, const std::string& label, const std::string& dir = ".",
                   bool check = false) const;
    // The scene file as JSON, or SceneError (not JSON, not an object).
    static SceneJson parse(const std::string& text, const std::string& label);

  private:
    const ComponentRegistry& registry_;
    Runtime& rt_;
    std::shared_ptr<Parsed> parsed_;
};

}  // namespace fl
