#pragma once
// The driving camera: rides behind and above the player taxi, easing after it.
#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

class TaxiCamera : public Behaviour {
  public:
    float distance = 9.5f;
    float height = 4.2f;
    float look_height = 1.2f;
    float follow_rate = 6.0f;  // 1/s; higher follows more tightly

    void start() override;
    void late_update() override;

  private:
    void place(float blend);
};

}  // namespace fl
