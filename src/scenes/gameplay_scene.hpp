#pragma once

namespace fl {

class SceneBuild;

// The gameplay scene "Gameplay": the city, the ten level roots, the taxis, the level
// controller with its panels, and the cameras of the pick-up scenes.
void build_gameplay_scene(SceneBuild& b);

}  // namespace fl
