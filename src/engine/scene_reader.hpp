#pragma once
// Builds a scene from a scene file into the scene build under way, through the steps a
// builder in code takes: objects made in file order, components added, fields set, and the
// engine's lifecycle once the scene activates. Any error refuses the file as a whole: what
// was made of it goes, and SceneError says, in one line, the file, the object and the field.
#include <string>

#include "engine/component_registry.hpp"

namespace fl {

class Runtime;

class SceneReader {
  public:
    SceneReader(const ComponentRegistry& registry, Runtime& rt) : registry_(registry), rt_(rt) {}
    // A file on disk; prefabs it names are found beside it.
    void build_file(const std::string& path) const;
    // Text read elsewhere; `label` names it in errors, `dir` is where its prefabs are.
    void build_text(const std::string& text, const std::string& label,
                    const std::string& dir = ".") const;
    // The scene file as JSON, or SceneError (not JSON, not an object).
    static SceneJson parse(const std::string& text, const std::string& label);

  private:
    const ComponentRegistry& registry_;
    Runtime& rt_;
};

}  // namespace fl
