#pragma once
// A UI rect that reports a press that starts on it and the release that ends it, for
// controls that follow the pointer while it is held (an orbit camera's drag).
#include <functional>

#include "engine/behaviour.hpp"

namespace fl {

class DragArea : public Behaviour {
  public:
    std::function<void(bool)> on_drag;  // true when a press starts here, false at its release

    void update() override;
    void on_disable() override;
    bool dragging() const { return dragging_; }

  private:
    void set(bool on);
    bool was_down_ = false;
    bool dragging_ = false;
};

}  // namespace fl
