#pragma once
// Gives the town's traffic cars a body to look at: the traffic package makes them as bare
// moving boxes under its object, and this dresses each new one (through `dress`, which the
// scene supplies) and rolls and steers its wheels as it moves. Only for a window: nothing
// of it changes how the cars drive.
#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"

namespace fl {

class TrafficLook : public Behaviour {
  public:
    struct Wheels {
        std::array<GameObject*, 4> wheels{};  // front left, front right, rear left, rear right
        float radius = 0.33f;
        float wheelbase = 2.6f;
    };
    // Dresses the `index`-th car seen and gives back its wheels (axles on their x axes).
    std::function<Wheels(Runtime&, GameObject* car, std::size_t index)> dress;

    void update() override;

  private:
    struct Car {
        Handle<GameObject> object;
        Wheels wheels;
        Vec3 last_position;
        Vec3 last_forward;
        float roll = 0;  // degrees
    };
    void turn_wheels(Car& car);

    std::vector<Car> cars_;
};

}  // namespace fl
