#pragma once
// The city's fixed look: ground, roads with their markings, crossings, pavements, blocks of
// buildings and the landmarks of the ten fares, with static colliders where cars can hit.
namespace fl {

class CityLayout;
class GameObject;
class Runtime;

class CityStreets {
  public:
    static GameObject* build(Runtime& rt, const CityLayout& city);
};

}  // namespace fl
