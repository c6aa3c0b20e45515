/*
 * Keeps a number within a range and reports changes.
 */
#pragma once
#include <functional>

#include "engine/behaviour.hpp"

namespace fl {

class Slider : public Behaviour {
  public:
    float min_value = 0, max_value = 1;
    bool interactable = true;
    std::function<void(float)> on_value_changed;

    float value() const { return value_; }
    void set_value(float v) {
        // Clamping comes before the comparison, so in a 0 to 1 range, setting 1.5 when already at
        // 1 calls nothing.
        v = v < min_value ? min_value : (v > max_value ? max_value : v);
        if (v == value_) return;
        value_ = v;
        if (on_value_changed) on_value_changed(v);
    }
    float normalized() const {
        return max_value > min_value ? (value_ - min_value) / (max_value - min_value) : 0;
    }

  private:
    float value_ = 0;
};

}  // namespace fl
