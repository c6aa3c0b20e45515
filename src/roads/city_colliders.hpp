#pragma once

namespace fl {

class GameObject;
class RoadNetwork;
class Runtime;

// The physical city from the city asset: a flat ground (a two-triangle mesh: wheel rays
// are exact on it, unlike on one huge box) and a static box per building, as children
// of `parent`. Scenes that author their own scenery colliders do not need it.
class CityColliders {
  public:
    static GameObject* build(Runtime& runtime, const RoadNetwork& roads, GameObject* parent,
                             float margin = 100.0f);
};

}  // namespace fl
