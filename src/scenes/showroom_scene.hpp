#pragma once

namespace fl {

class SceneBuild;

inline constexpr const char* kShowroomScene = "Showroom";
// The balance a visit starts with: the second taxi and one part, never every taxi.
inline constexpr float kShowroomStartCoins = 3000;

void build_showroom_scene(SceneBuild& b);

}  // namespace fl
