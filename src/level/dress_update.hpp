#pragma once
// Gives a female passenger figure its dress for the levels that need another one.
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/material.hpp"
#include "level/gender_type.hpp"

namespace fl {

class MeshRenderer;

class DressUpdate : public Behaviour {
  public:
    int dressNumber = 0;
    GenderType gender = GenderType::male;
    MeshRenderer* rend = nullptr;
    std::vector<MaterialPtr> mats;

    void start() override;
};

}  // namespace fl
