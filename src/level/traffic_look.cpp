#include "level/traffic_look.hpp"

#include <algorithm>
#include <cmath>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"

namespace fl {

void TrafficLook::update() {
    GameObject& self = object();
    // A bare car is a new one (the traffic may add and drop cars as it likes).
    if (dress)
        for (std::size_t i = 0; i < self.child_count(); ++i) {
            GameObject* car = self.child(i);
            if (!car || car->child_count() != 0) continue;
            Car c;
            c.object = car;
            c.wheels = dress(runtime(), car, i);
            c.last_position = car->position();
            c.last_forward = car->forward();
            cars_.push_back(c);
        }
    std::erase_if(cars_, [](const Car& c) { return !c.object; });
    for (Car& c : cars_) turn_wheels(c);
}

void TrafficLook::turn_wheels(Car& car) {
    GameObject* o = car.object.get();
    const Vec3 p = o->position(), f = o->forward();
    const float moved = (p - car.last_position).dot(f);
    if (std::fabs(moved) < 1e-5f) return;
    car.roll = std::fmod(car.roll + moved / car.wheels.radius * kRad2Deg, 360.0f);
    // The front wheels point where the car turns: the bicycle's angle for the turn it made.
    const float yaw = std::atan2(car.last_forward.cross(f).y, car.last_forward.dot(f));
    const float steer =
        std::clamp(std::atan(car.wheels.wheelbase * yaw / moved), -0.6f, 0.6f) * kRad2Deg;
    car.last_position = p;
    car.last_forward = f;
    const Quat roll = Quat::angle_axis(car.roll, Vec3::right());
    const Quat turn = Quat::angle_axis(steer, Vec3::up());
    for (std::size_t i = 0; i < 4; ++i)
        if (GameObject* w = car.wheels.wheels[i]) w->local_rotation = i < 2 ? turn * roll : roll;
}

}  // namespace fl
