#pragma once
// Guarded scene switches for the level scripts. A missing reference, component or material
// is a scene authoring fault: the step is skipped with an error line naming what was missing,
// so one broken wire never stops a level.
#include <string_view>
#include <vector>

#include "engine/material.hpp"

namespace fl {

class GameObject;
class Log;

namespace scene_ops {

// The log the level scripts write to (the running runtime's); set by the controllers.
Log* log();
void set_log(Log* log);
void error(std::string_view what);

bool set_active(GameObject* o, bool on, std::string_view what);
GameObject* child(GameObject* o, int index, std::string_view what);
// Enables the camera component of `o`.
bool camera_enabled(GameObject* o, bool on, std::string_view what);
bool play_clip(GameObject* o, std::string_view clip, std::string_view what);
bool play_state(GameObject* o, std::string_view state, std::string_view what);
bool enable_animator(GameObject* o, std::string_view what);
// Puts `list[index]` as the material of the skinned renderer on child 1 of `figure`.
bool dress(GameObject* figure, const std::vector<MaterialPtr>& list, int index,
           std::string_view what);

}  // namespace scene_ops
}  // namespace fl
