#pragma once

#include <string>

#include "render/text_painter.hpp"
#include "render/ui_batcher.hpp"

namespace fl {
class AdScreen;
}

namespace fl::render {

/// Draws what the ad SDK has on screen, above the game's canvases: its panels, texts and
/// the creatives' pictures, which are drawn from their shapes rather than loaded.
class AdPainter {
  public:
    bool init(ShaderProgram::Dialect dialect, std::string& error);
    void draw(const AdScreen& screen, int width, int height);

  private:
    UiBatcher batcher_;
    TextPainter regular_;
    TextPainter bold_;
    bool have_bold_ = false;
};

}  // namespace fl::render
