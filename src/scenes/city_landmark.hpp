#pragma once
// One of the fares' landmarks (terminal, hospital, airport...) built from a few shapes so a
// player recognises the place from the road.
#include "scenes/city_layout.hpp"

namespace fl {

class GameObject;
class DormantSolids;
class GroundSteps;
class Runtime;

class CityLandmark {
  public:
    // What stands on the ground where a car can reach it goes into `solids`; what is low
    // enough to drive onto (a platform, a square) into `steps`.
    static GameObject* build(Runtime& rt, GameObject* parent, const CityLayout::Landmark& l,
                             DormantSolids& solids, GroundSteps& steps);
};

}  // namespace fl
