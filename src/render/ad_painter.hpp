#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ads/ad_screen.hpp"
#include "render/text_painter.hpp"
#include "render/texture.hpp"
#include "render/ui_batcher.hpp"

namespace fl::render {

/// Draws what the ad SDK has on screen, above the game's canvases: its panels, texts and
/// the creatives' pictures, which are drawn from their shapes rather than loaded. A banner
/// view is drawn once into a texture of its own and then shown as one picture, as a phone
/// keeps an ad view in a layer: its many small shapes would otherwise cost a frame more
/// than the banner is worth.
class AdPainter {
  public:
    AdPainter() = default;
    ~AdPainter();
    AdPainter(const AdPainter&) = delete;
    AdPainter& operator=(const AdPainter&) = delete;

    /// Sets text with `regular` and `bold` when given (they outlive the painter), else with
    /// painters of its own.
    bool init(ShaderProgram::Dialect dialect, std::string& error, TextPainter* regular = nullptr,
              TextPainter* bold = nullptr);
    void draw(const AdScreen& screen, int width, int height);

  private:
    struct Layer {
        std::string name;
        Texture texture;
        std::uint32_t framebuffer = 0;
        std::uint64_t last_used = 0;
    };
    using Items = std::vector<AdScreen::DrawItem>;
    // Draws items[begin, end) with `origin` (pixels, bottom-left) at the batcher's corner.
    void paint(const Items& items, std::size_t begin, std::size_t end, float origin_x,
               float origin_y, float height);
    Layer* layer(const Items& items, std::size_t begin, std::size_t end, int width, int height);
    void release(Layer& l);

    UiBatcher batcher_;
    TextPainter own_regular_;
    TextPainter own_bold_;
    TextPainter* regular_ = &own_regular_;
    TextPainter* bold_ = nullptr;
    std::vector<Layer> layers_;
    std::uint64_t frame_ = 0;
};

}  // namespace fl::render
