#pragma once
namespace fl {
class SceneBuild;
// The menu scene "mainmenu": main panel, settings, exit, the garage with its display cars
// and customiser, the mode and level panels, loading screen and promotions.
void build_mainmenu_scene(SceneBuild& b);
}  // namespace fl
