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
    void build_doc(const SceneJson& doc, const std::string& label,
                   const std::string& dir = ".") const;
    // The scene file as JSON, or SceneError (not JSON, not an object).
    static SceneJson parse(const std::string& text, const std::string& label);

  private:
    const ComponentRegistry& registry_;
    Runtime& rt_;
};

}  // namespace fl
