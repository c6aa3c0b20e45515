/*
 * Draws text by laying it out, having its glyphs rasterised into a cache, copying new cache pixels
 * to a GPU atlas and queueing one textured quad per visible glyph. The cache and the atlas must
 * match, so draw() uploads before it queues. init() has to succeed first.
 */
#include "render/text_painter.hpp"

#include <vector>

namespace fl::render {

bool TextPainter::init(const std::string& font_path, std::string& error) {
    std::string path = font_path.empty() ? Font::find_default_font() : font_path;
    if (path.empty()) {
        error = "DejaVu Sans not found (install fonts-dejavu-core)";
        return false;
    }
    if (!font_.load_file(path, error)) return false;
    cache_ = std::make_unique<GlyphCache>(font_, 1024);
    // One channel and no initial pixels: upload() fills in what the cache reports.
    atlas_.create(cache_->atlas_size(), cache_->atlas_size(), 1, nullptr, true);
    upload();
    return true;
}

void TextPainter::begin_frame() {
    if (cache_) cache_->begin_frame();
}

void TextPainter::upload() {
    // Blanking comes before the pending uploads, otherwise it would wipe the glyphs just written.
    if (cache_->needs_clear()) {
        const int size = cache_->atlas_size();
        const std::vector<std::uint8_t> blank(static_cast<std::size_t>(size) * size, 0);
        atlas_.update(0, 0, size, size, blank.data());
    }
    for (const auto& u : cache_->uploads())
        atlas_.update(u.x, u.y, u.width, u.height, u.pixels.data());
    cache_->uploaded();
}

TextLayout::Result TextPainter::draw(UiBatcher& batcher, std::string_view text, float x, float y,
                                     float w, float h, const TextLayout::Style& style,
                                     UiBatcher::Color color) {
    auto result = TextLayout::layout(font_, text, w, h, style);
    // The layout is returned even when nothing is drawn, so a fully transparent colour still
    // measures the text.
    if (!cache_ || color.a <= 0.0f) return result;
    // Rasterise first so the atlas is current before any of these quads are drawn; glyphs
    // already queued this frame keep their places.
    for (const auto& g : result.glyphs) cache_->glyph(g.codepoint, result.size);
    upload();
    for (const auto& g : result.glyphs) {
        const auto& glyph = cache_->glyph(g.codepoint, result.size);
        // Glyphs without an image need no quad; their advance is already in the next glyph's
        // position.
        if (glyph.width == 0) continue;
        batcher.glyph(x + g.x + static_cast<float>(glyph.x0),
                      y + g.y + static_cast<float>(glyph.y0), static_cast<float>(glyph.width),
                      static_cast<float>(glyph.height), atlas_, glyph.u0, glyph.v0, glyph.u1,
                      glyph.v1, color);
    }
    return result;
}

}  // namespace fl::render
