#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/font.hpp"

namespace fl::render {

/// Glyph images rasterised on demand, at whole pixel sizes, packed into one 8-bit atlas in
/// shelves. The atlas is CPU memory; the renderer uploads it when `dirty()`.
class GlyphCache {
  public:
    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, v down
        int x0 = 0, y0 = 0;                    // bitmap offset from the pen, y down
        int width = 0, height = 0;             // 0 for blanks such as spaces
    };

    GlyphCache(const Font& font, int atlas_size = 1024);

    /// Looks a glyph up, rasterising it on first use. Sizes are rounded to whole pixels.
    const Glyph& glyph(std::uint32_t codepoint, float size);

    /// Call between frames: starts the atlas over when it is nearly full, so that glyphs
    /// looked up during one frame never move.
    void begin_frame();

    int atlas_size() const { return size_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    bool dirty() const { return dirty_begin_ < dirty_end_; }
    /// Rows changed since the last clear_dirty(): [begin, end).
    int dirty_begin() const { return dirty_begin_; }
    int dirty_end() const { return dirty_end_; }
    void clear_dirty() {
        dirty_begin_ = size_;
        dirty_end_ = 0;
    }
    std::size_t glyph_count() const { return glyphs_.size(); }
    /// How many times the atlas was started over.
    int resets() const { return resets_; }

  private:
    void reset();
    bool place(int w, int h, int& x, int& y);

    const Font& font_;
    int size_;
    std::vector<std::uint8_t> pixels_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    int dirty_begin_ = 0, dirty_end_ = 0;
    bool overflowed_ = false;
    int resets_ = 0;
};

}  // namespace fl::render
