/*
 * Turns a UTF-8 string into glyph positions inside a box. The text is decoded to codepoints, a
 * whole pixel size is settled by trial line breaks when the style asks for fitting, and the same
 * line breaker then gives the final lines, which are dropped, ellipsised and aligned. Lines are
 * index ranges into the codepoint array, so that array must stay unchanged until the glyphs are
 * emitted. Nothing is kept between calls.
 */
#include "render/text_layout.hpp"

#include <algorithm>
#include <cmath>

namespace fl::render {

namespace {

// The range is half-open, so begin == end is an empty line that still takes up a row. Once
// layout() has cut a line, its width includes the ellipsis.
struct Line {
    std::size_t begin, end;  // range in the codepoint array
    float width;
    bool ellipsis = false;  // followed by a horizontal ellipsis
};

constexpr std::uint32_t kEllipsis = 0x2026;

// Kerning counts only between neighbours inside the run, the same rule by which layout() moves its
// pen, so alignment and drawing agree.
float run_width(const Font& font, const std::vector<std::uint32_t>& cps, std::size_t b,
                std::size_t e, float size) {
    float w = 0;
    for (std::size_t i = b; i < e; ++i) {
        w += font.advance(cps[i], size);
        if (i + 1 < e) w += font.kerning(cps[i], cps[i + 1], size);
    }
    return w;
}

// Greedy breaking, one paragraph per '\n'. The loop also runs at i == cps.size() to close the last
// paragraph, so even empty text gives one empty line, and "a\n" gives two.
std::vector<Line> break_lines(const Font& font, const std::vector<std::uint32_t>& cps, float size,
                              float max_width, bool wrap) {
    std::vector<Line> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= cps.size(); ++i) {
        if (i < cps.size() && cps[i] != '\n') continue;
        // One paragraph [start, i).
        std::size_t b = start;
        if (!wrap) {
            lines.push_back({b, i, run_width(font, cps, b, i, size)});
        } else {
            while (true) {
                // This running sum leaves kerning out; the width stored with the line comes from
                // run_width, which adds it.
                float w = 0;
                std::size_t j = b, last_space = std::string::npos;
                while (j < i) {
                    float adv = font.advance(cps[j], size);
                    if (cps[j] == ' ') last_space = j;
                    // A space never triggers the break, so spaces may hang past the edge, and j >
                    // b makes each line take at least one codepoint.
                    if (w + adv > max_width + 0.01f && j > b && cps[j] != ' ') {
                        if (last_space != std::string::npos && last_space > b) break;
                        // A word wider than the box stays whole on its own line: the
                        // caller shrinks or ellipsises it, never splits it.
                        while (j < i && cps[j] != ' ') ++j;
                        break;
                    }
                    w += adv;
                    ++j;
                }
                if (j >= i) {
                    lines.push_back({b, i, run_width(font, cps, b, i, size)});
                    break;
                }
                // With 10-pixel letters and a 40-pixel box, "ab cd" overflows at 'd' (j = 4) with
                // last_space = 2: the line is [0, 2) and the next starts at 3. Without a usable
                // space, j already stands at the end of the overlong word.
                std::size_t cut =
                    last_space != std::string::npos && last_space > b ? last_space : j;
                std::size_t end = cut;
                while (end > b && cps[end - 1] == ' ') --end;
                lines.push_back({b, end, run_width(font, cps, b, end, size)});
                b = cut;
                while (b < i && cps[b] == ' ') ++b;
                // Only spaces were left, so the paragraph ends here without an extra empty line.
                if (b >= i) break;
            }
        }
        start = i + 1;
    }
    return lines;
}

// Spacing applies between baselines only, not above the first line or below the last. The descent
// is subtracted, so it is taken as negative below the baseline: three lines at height 20, ascent
// 15, descent -4 give 40 + 15 + 4 = 59.
float block_height(const Font& font, std::size_t n, float size, float spacing) {
    if (n == 0) return 0;
    return static_cast<float>(n - 1) * font.line_height(size) * spacing + font.ascent(size) -
           font.descent(size);
}

bool fits(const Font& font, const std::vector<std::uint32_t>& cps, float size, float w, float h,
          bool wrap, float spacing) {
    auto lines = break_lines(font, cps, size, w, wrap);
    if (block_height(font, lines.size(), size, spacing) > h + 0.01f) return false;
    for (const auto& l : lines) {
        // Needed even with wrapping, since a word wider than the box is kept whole.
        if (l.width > w + 0.01f) return false;
    }
    return true;
}

}  // namespace

// Malformed input becomes U+FFFD instead of stopping the decoding, and '\r' is dropped so that
// "\r\n" counts as one line break. The bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
std::vector<std::uint32_t> TextLayout::decode_utf8(std::string_view text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp = 0xFFFD;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1Fu;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0Fu;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07u;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        ++i;
        bool bad = false;
        for (int k = 0; k < extra; ++k, ++i) {
            // The offending byte is not consumed, so it is decoded again as a start byte: C3 41
            // yields U+FFFD and then 'A'.
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
        }
        if (bad) cp = 0xFFFD;
        if (cp != '\r') out.push_back(cp);
    }
    return out;
}

TextLayout::Result TextLayout::layout(const Font& font, std::string_view utf8, float box_width,
                                      float box_height, const Style& style) {
    Result result;
    result.size = style.size;
    if (!font.loaded()) return result;
    auto cps = decode_utf8(utf8);
    // Whole pixels, the sizes glyphs are rasterised at, so spacing matches their images.
    float size = std::max(1.0f, std::round(style.size));
    auto fits_at = [&](float s) {
        return fits(font, cps, s, box_width, box_height, style.wrap, style.line_spacing);
    };
    // Largest whole size in [min, max] that fits; the minimum when none does.
    auto search = [&](float min, float max) {
        // Binary search, which relies on text that fits at one size also fitting at smaller ones.
        // For 10 to 40 with 17 the largest fit it tries 25, 17, 21, 19, 18 and returns 17.
        int lo = static_cast<int>(std::ceil(std::max(1.0f, min)));
        int hi = static_cast<int>(std::floor(std::max(max, min)));
        int best = lo;
        while (lo <= hi) {
            int mid = (lo + hi) / 2;
            if (fits_at(static_cast<float>(mid))) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return static_cast<float>(best);
    };
    if (style.best_fit) {
        size = search(style.best_fit_min, style.best_fit_max);
    } else if (style.shrink_to_fit && !fits_at(size)) {
        // The lower bound is capped at the current size so that shrinking can never enlarge a text
        // already below shrink_min.
        size = search(std::min(style.shrink_min, size), size);
    }
    // Last resort for text that must not be cut: ignore the minimum and go down as far as one
    // pixel.
    if ((style.best_fit || style.shrink_to_fit) && style.keep_whole && !fits_at(size))
        size = search(1, size);
    result.size = size;
    auto lines = break_lines(font, cps, size, box_width, style.wrap);
    float line_h = font.line_height(size) * style.line_spacing;
    float ascent = font.ascent(size);
    const bool may_cut = style.shrink_to_fit && !style.keep_whole;
    if (style.clip_lines) {
        // Keep the lines whose full height lies inside the box (at least the first).
        std::size_t keep = lines.size();
        while (keep > 1 && block_height(font, keep, size, style.line_spacing) > box_height + 0.5f)
            --keep;
        // The last kept line carries the mark for the dropped ones, even if it would fit by
        // itself.
        if (keep < lines.size() && may_cut) lines[keep - 1].ellipsis = true;
        lines.resize(keep);
    }
    if (may_cut) {
        // Letters come off the end until the line and its ellipsis fit the box.
        const float dots = font.advance(kEllipsis, size);
        for (Line& l : lines) {
            if (l.width > box_width + 0.01f) l.ellipsis = true;
            if (!l.ellipsis) continue;
            // Trailing spaces go too, so the dots sit against a letter. In a very narrow box the
            // range may become empty, leaving only the dots.
            while (l.end > l.begin &&
                   (run_width(font, cps, l.begin, l.end, size) + dots > box_width + 0.01f ||
                    cps[l.end - 1] == ' '))
                --l.end;
            l.width = run_width(font, cps, l.begin, l.end, size) + dots;
            result.cut = true;
        }
    }
    float total = block_height(font, lines.size(), size, style.line_spacing);
    float top = 0;
    // Negative when the text is taller than the box, which makes it overflow equally above and
    // below.
    if (style.vertical == Vertical::Middle) top = (box_height - total) * 0.5f;
    if (style.vertical == Vertical::Bottom) top = box_height - total;
    result.lines = static_cast<int>(lines.size());
    result.height = total;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        result.width = std::max(result.width, line.width);
        float x = 0;
        if (style.horizontal == Horizontal::Center) x = (box_width - line.width) * 0.5f;
        if (style.horizontal == Horizontal::Right) x = box_width - line.width;
        float y = top + ascent + static_cast<float>(li) * line_h;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            // Only the emitted position is rounded; x keeps its fraction, so rounding errors do
            // not add up along the line.
            result.glyphs.push_back({cps[i], std::round(x), std::round(y)});
            x += font.advance(cps[i], size);
            if (i + 1 < line.end) x += font.kerning(cps[i], cps[i + 1], size);
        }
        if (line.ellipsis) result.glyphs.push_back({kEllipsis, std::round(x), std::round(y)});
    }
    return result;
}

}  // namespace fl::render
