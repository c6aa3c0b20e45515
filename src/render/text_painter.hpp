#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "render/font.hpp"
#include "render/glyph_cache.hpp"
#include "render/text_layout.hpp"
#include "render/texture.hpp"
#include "render/ui_batcher.hpp"

namespace fl::render {

/// Draws laid-out UI text into a UiBatcher from one font and its glyph atlas.
class TextPainter {
  public:
    /// Loads the font (the system's DejaVu Sans when `font_path` is empty).
    bool init(const std::string& font_path, std::string& error);

    /// Call once per frame before drawing text.
    void begin_frame();
    /// Lays the text out in the box (pixels, top-left origin) and queues its glyphs.
    TextLayout::Result draw(UiBatcher& batcher, std::string_view text, float x, float y, float w,
                            float h, const TextLayout::Style& style, UiBatcher::Color color);

    const Font& font() const { return font_; }
    const GlyphCache& cache() const { return *cache_; }

  private:
    void upload();

    Font font_;
    std::unique_ptr<GlyphCache> cache_;
    Texture atlas_;
};

}  // namespace fl::render
