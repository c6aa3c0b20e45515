#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fl::render {

/// A TrueType face read from a file, with metrics scaled to a font size in pixels (the em
/// square maps to `size` pixels). No GL here: glyph images come from GlyphCache.
class Font {
  public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool load_file(const std::string& path, std::string& error);
    bool load_memory(std::vector<std::uint8_t> bytes, std::string& error);
    bool loaded() const;

    /// The first of the usual places of DejaVu Sans that exists, or empty.
    static std::string find_default_font();

    float scale(float size) const;
    float ascent(float size) const;
    /// Negative: below the baseline.
    float descent(float size) const;
    float line_height(float size) const;
    float advance(std::uint32_t codepoint, float size) const;
    float kerning(std::uint32_t left, std::uint32_t right, float size) const;
    bool has_glyph(std::uint32_t codepoint) const;

    /// Renders one glyph as 8-bit coverage. `x0`, `y0` are the offsets of the bitmap's top-left
    /// from the pen position on the baseline (y down).
    std::vector<std::uint8_t> rasterize(std::uint32_t codepoint, float size, int& width,
                                        int& height, int& x0, int& y0) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace fl::render
