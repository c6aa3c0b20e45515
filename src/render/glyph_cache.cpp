/*
 * Packs glyph bitmaps left to right on shelves of a square atlas and queues each new one for
 * upload. A lookup returns the cached entry or rasterises, places and stores a new one. A reset
 * empties cache and shelves together, and begin_frame() alone triggers it after construction, so
 * coordinates hold within a frame.
 */
#include "render/glyph_cache.hpp"

#include <algorithm>
#include <cmath>

namespace fl::render {

namespace {
constexpr int kPadding = 1;
constexpr int kMaxSize = 256;
}  // namespace

GlyphCache::GlyphCache(const Font& font, int atlas_size) : font_(font), size_(atlas_size) {
    reset();
    // The reset that sets up the atlas is not counted.
    resets_ = 0;
}

void GlyphCache::reset() {
    glyphs_.clear();
    uploads_.clear();
    clear_ = true;
    // A white texel at the origin lets untextured quads share the atlas.
    uploads_.push_back({0, 0, 2, 2, std::vector<std::uint8_t>(4, 255)});
    shelf_x_ = 2 + kPadding;
    shelf_y_ = 0;
    shelf_h_ = 2;
    overflowed_ = false;
    ++resets_;
}

void GlyphCache::begin_frame() {
    // For a 1024 atlas, a shelf starting below row 896 counts as nearly full.
    if (overflowed_ || shelf_y_ > size_ * 7 / 8) reset();
}

bool GlyphCache::place(int w, int h, int& x, int& y) {
    if (w + kPadding > size_ || h + kPadding > size_) return false;
    // The row is full: open a new shelf under the tallest glyph of this one.
    if (shelf_x_ + w + kPadding > size_) {
        shelf_y_ += shelf_h_ + kPadding;
        shelf_x_ = 0;
        shelf_h_ = 0;
    }
    if (shelf_y_ + h + kPadding > size_) return false;
    x = shelf_x_;
    y = shelf_y_;
    shelf_x_ += w + kPadding;
    shelf_h_ = std::max(shelf_h_, h);
    return true;
}

const GlyphCache::Glyph& GlyphCache::glyph(std::uint32_t codepoint, float size) {
    int px = std::clamp(static_cast<int>(std::lround(size)), 1, kMaxSize);
    // Pixel size in the upper half, code point in the lower, so each size is cached apart.
    std::uint64_t key = (static_cast<std::uint64_t>(px) << 32) | codepoint;
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;

    Glyph g;
    std::uint32_t cp = font_.has_glyph(codepoint) || codepoint == ' ' ? codepoint : 0xFFFDu;
    int w = 0, h = 0;
    auto bitmap = font_.rasterize(cp, static_cast<float>(px), w, h, g.x0, g.y0);
    int x = 0, y = 0;
    if (w > 0 && h > 0) {
        if (!place(w, h, x, y)) {
            // Full for this frame: draw the glyph blank and start over next frame.
            overflowed_ = true;
            w = h = 0;
        }
    }
    if (w > 0 && h > 0) {
        uploads_.push_back({x, y, w, h, std::move(bitmap)});
        float inv = 1.0f / static_cast<float>(size_);
        g.u0 = static_cast<float>(x) * inv;
        g.v0 = static_cast<float>(y) * inv;
        g.u1 = static_cast<float>(x + w) * inv;
        g.v1 = static_cast<float>(y + h) * inv;
        g.width = w;
        g.height = h;
    }
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace fl::render
