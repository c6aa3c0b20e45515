#pragma once
namespace fl {
class SceneBuild;
// The first scene of the build: the privacy panel (first run) and the splash with its
// progress bar while the menu loads.
void build_splash_scene(SceneBuild& b);
}  // namespace fl
