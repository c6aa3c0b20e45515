#pragma once
// One taxi object of the gameplay scene, built the same way for every catalogue taxi: roof
// boards 0-3, the door and meter objects, the seated and standing passengers, then the body.
#include <vector>

#include "engine/material.hpp"

namespace fl {

class GameObject;
class Runtime;

class CityTaxi {
  public:
    // Index of the first child that is the car itself (body, cabin, wheels).
    static constexpr int kBodyChild = 13;

    static GameObject* build(Runtime& rt, int car_number, const std::vector<MaterialPtr>& female,
                             const std::vector<MaterialPtr>& male);
};

}  // namespace fl
