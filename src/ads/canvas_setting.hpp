#pragma once
#include "engine/behaviour.hpp"
#include "engine/math.hpp"

namespace fl {

class Canvas;

// Fits its canvas's reference resolution to the screen each time the canvas shows: the
// screen's own shape, scaled so that the layout the canvas was authored for fits inside it
// on every screen (taken as screen pixels one for one, a layout authored for 1280x720
// would run off an 800x600 screen).
class CanvasSetting : public Behaviour {
  public:
    Canvas* _Canvas = nullptr;

    void on_enable() override;

  private:
    Vec2 authored_{};
};

}  // namespace fl
