#pragma once
// One of the fares' landmarks (terminal, hospital, airport...) built from a few shapes so a
// player recognises the place from the road.
#include "scenes/city_layout.hpp"

namespace fl {

class GameObject;
class Runtime;

class CityLandmark {
  public:
    static GameObject* build(Runtime& rt, GameObject* parent, const CityLayout::Landmark& l);
};

}  // namespace fl
