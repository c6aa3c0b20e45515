#pragma once
// Dresses one taxi object of the level from the vehicle catalogue when it is chosen.
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/material.hpp"

namespace fl {

class GameObject;

class CarSetup : public Behaviour {
  public:
    int carNumber = 0;
    MaterialPtr thisCarMat;
    MaterialPtr thisCarRim;
    std::string thisCarTexture;
    std::vector<GameObject*> thisCarBoards;

    void start() override;
};

}  // namespace fl
