#pragma once

#include "render/ui_batcher.hpp"

namespace fl {
class MinimapView;
}

namespace fl::render {

/// Draws a corner map into a screen rect (pixels, origin top-left): a rounded see-through
/// panel, the streets clipped to it, the route over them, the target (pinned to the edge when
/// it lies beyond) and the taxi as an arrow in the middle pointing up.
class MinimapPainter {
  public:
    static void draw(UiBatcher& batcher, const MinimapView& view, float x, float y, float w,
                     float h, float scale);
};

}  // namespace fl::render
