#pragma once

#include <vector>

#include "render/text_painter.hpp"
#include "render/texture_library.hpp"
#include "render/ui_batcher.hpp"
#include "vehicle/control_scheme.hpp"

namespace fl::render {

/// Draws the on-screen driving controls of the scheme in effect: the steering wheel turned by
/// its angle, the left and right buttons, the pedals and the handbrake, brighter while held.
class ControlsPainter {
  public:
    /// `widgets` are in canvas units (origin bottom-left) of a canvas drawn at `scale`
    /// pixels per unit on a screen `screen_height` pixels high.
    static void draw(UiBatcher& batcher, TextureLibrary& textures, TextPainter& text,
                     const std::vector<ControlWidget>& widgets, float scale, int screen_height);
};

}  // namespace fl::render
