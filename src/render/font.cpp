/*
 * Wraps stb_truetype, compiled privately into this translation unit, to give text metrics and
 * glyph bitmaps in pixels. A file is read whole into memory and passed to the memory loader, which
 * parses it and keeps the vertical metrics in font units. The queries then multiply font units by
 * the factor for the size asked. Until a load succeeds they answer zero, false or an empty bitmap.
 */
#include "render/font.hpp"

#include <filesystem>
#include <fstream>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace fl::render {

// `info` keeps a pointer into `bytes`, so the two live together and the bytes must not change
// while the font is in use.
struct Font::Impl {
    std::vector<std::uint8_t> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, line_gap = 0;
    bool ok = false;
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
Font::~Font() = default;

bool Font::loaded() const {
    return impl_->ok;
}

std::string Font::find_default_font() {
    const char* candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/TTF/DejaVuSans.ttf",
        "/usr/share/fonts/dejavu/DejaVuSans.ttf",
        "/usr/local/share/fonts/DejaVuSans.ttf",
        "/system/fonts/DroidSans.ttf",
    };
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    for (const char* c : candidates) {
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return {};
}

bool Font::load_file(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read font " + path;
        return false;
    }
    // Read at its own size: grown a character at a time, a 742 KB font took 1 MB.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // A size of zero or a failed tellg (-1) gives an empty buffer, which load_memory refuses as
    // too short.
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!bytes.empty() &&
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = "cannot read font " + path;
        return false;
    }
    return load_memory(std::move(bytes), error);
}

bool Font::load_memory(std::vector<std::uint8_t> bytes, std::string& error) {
    // Cleared first, so a failed load leaves the font unloaded even if an earlier one had worked.
    impl_->ok = false;
    impl_->bytes = std::move(bytes);
    if (impl_->bytes.size() < 12) {
        error = "font file too short";
        return false;
    }
    int offset = stbtt_GetFontOffsetForIndex(impl_->bytes.data(), 0);
    if (offset < 0 || stbtt_InitFont(&impl_->info, impl_->bytes.data(), offset) == 0) {
        error = "not a TrueType font";
        return false;
    }
    stbtt_GetFontVMetrics(&impl_->info, &impl_->ascent, &impl_->descent, &impl_->line_gap);
    impl_->ok = true;
    return true;
}

// Pixels per font unit: 16 pixels on a 2048-unit em gives 1/128, so an ascent of 1900 units is
// about 14.8 pixels.
float Font::scale(float size) const {
    return impl_->ok ? stbtt_ScaleForMappingEmToPixels(&impl_->info, size) : 0.0f;
}

float Font::ascent(float size) const {
    return static_cast<float>(impl_->ascent) * scale(size);
}

float Font::descent(float size) const {
    return static_cast<float>(impl_->descent) * scale(size);
}

float Font::line_height(float size) const {
    // The descent is negative, so subtracting it adds the depth below the baseline.
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->line_gap) * scale(size);
}

float Font::advance(std::uint32_t codepoint, float size) const {
    if (!impl_->ok) return 0;
    int adv = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(codepoint), &adv, &lsb);
    return static_cast<float>(adv) * scale(size);
}

float Font::kerning(std::uint32_t left, std::uint32_t right, float size) const {
    if (!impl_->ok) return 0;
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           scale(size);
}

bool Font::has_glyph(std::uint32_t codepoint) const {
    // Index 0 is the face's missing-glyph shape.
    return impl_->ok && stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)) != 0;
}

std::vector<std::uint8_t> Font::rasterize(std::uint32_t codepoint, float size, int& width,
                                          int& height, int& x0, int& y0) const {
    width = height = x0 = y0 = 0;
    if (!impl_->ok) return {};
    float s = scale(size);
    int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
    stbtt_GetCodepointBitmapBox(&impl_->info, static_cast<int>(codepoint), s, s, &ix0, &iy0, &ix1,
                                &iy1);
    width = ix1 - ix0;
    height = iy1 - iy0;
    x0 = ix0;
    y0 = iy0;
    // Blanks such as the space have an empty box.
    if (width <= 0 || height <= 0) {
        width = height = 0;
        return {};
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    stbtt_MakeCodepointBitmap(&impl_->info, pixels.data(), width, height, width, s, s,
                              static_cast<int>(codepoint));
    return pixels;
}

}  // namespace fl::render
