#pragma once
// The showroom is a scene file (assets/scenes/Showroom.json); its taxis are instances of
// assets/scenes/prefabs/taxi.json.

namespace fl {

inline constexpr const char* kShowroomScene = "Showroom";

}  // namespace fl
