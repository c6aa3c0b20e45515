#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/font.hpp"

namespace fl::render {

/// Glyph images rasterised on demand, at whole pixel sizes, packed into one 8-bit atlas in
/// shelves. Only the texture holds the atlas (a megabyte, so no copy here): this hands out
/// what it lacks, the new images and their places.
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

    /// An image to copy into the atlas, its top-left corner at x, y.
    struct Upload {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint8_t> pixels;
    };

    int atlas_size() const { return size_; }
    /// What the texture lacks since uploaded(): all blank first when needs_clear(), then
    /// these images (the white texel for plain quads among them after a clear).
    bool needs_clear() const { return clear_; }
    const std::vector<Upload>& uploads() const { return uploads_; }
    void uploaded() {
        clear_ = false;
        uploads_.clear();
    }
    std::size_t glyph_count() const { return glyphs_.size(); }
    /// How many times the atlas was started over.
    int resets() const { return resets_; }

  private:
    void reset();
    bool place(int w, int h, int& x, int& y);

    const Font& font_;
    int size_;
    std::unordered_map<std::uint64_t, Glyph> glyphs_;
    std::vector<Upload> uploads_;
    bool clear_ = true;
    int shelf_x_ = 0, shelf_y_ = 0, shelf_h_ = 0;
    bool overflowed_ = false;
    int resets_ = 0;
};

}  // namespace fl::render
