#pragma once
// Writes scene objects as a scene file: objects in creation order, each with its parent's
// path, transform and components by their registered fields; what a procedure made is
// written as that procedure's name.
#include <string>
#include <vector>

#include "engine/component_registry.hpp"

namespace fl {

class SceneWriter {
  public:
    explicit SceneWriter(const ComponentRegistry& registry) : registry_(registry) {}
    // Where a build step starts in the objects, and its weight.
    struct Step {
        std::size_t first;
        double weight;
    };
    // `objects` in creation order (a scene build's staged objects), made in `steps` (none:
    // one step). A step is written as a mark {"step": weight} before its first object, but
    // for a first step of weight 1. Throws SceneError.
    SceneJson write(const std::vector<const GameObject*>& objects, const std::string& scene,
                    const std::vector<Step>& steps = {}) const;
    // The file's text: one key a line, short lists and small objects on one line.
    static std::string to_text(const SceneJson& j);

  private:
    const ComponentRegistry& registry_;
};

}  // namespace fl
