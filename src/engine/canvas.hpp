#pragma once
// A UI root. Its size follows the screen through the scaler: with "scale with screen size",
// one canvas unit is a pixel of the reference resolution.
#include "engine/behaviour.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"

namespace fl {

enum class CanvasRenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };
enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class Canvas : public Behaviour {
  public:
    CanvasRenderMode render_mode = CanvasRenderMode::ScreenSpaceOverlay;
    // Camera space only; a camera destroyed since reads null (the canvas then overlays).
    Handle<GameObject> world_camera;
    int sorting_order = 0;
    ScaleMode scale_mode = ScaleMode::ScaleWithScreenSize;
    Vec2 reference_resolution{1280, 720};
    float match_width_or_height = 0.5f;

    float scale_factor() const;
    // Canvas size in canvas units for the current screen.
    Vec2 size() const;
};

}  // namespace fl
