#pragma once
// Runs a scene-authored refresh every frame (labels that follow game state).
#include <functional>

#include "engine/behaviour.hpp"

namespace fl {

class PerFrame : public Behaviour {
  public:
    std::function<void()> fn;
    void update() override {
        if (fn) fn();
    }
};

}  // namespace fl
