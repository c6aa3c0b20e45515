#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/font.hpp"

namespace fl::render {

/// Places the glyphs of a UI text inside its box: lines, word wrap, the nine alignments,
/// truncation, shrinking and best fit. Lines break between words only. Coordinates are pixels from
/// the box's top-left, y down.
class TextLayout {
  public:
    enum class Horizontal { Left, Center, Right };
    enum class Vertical { Top, Middle, Bottom };

    struct Style {
        float size = 14;
        Horizontal horizontal = Horizontal::Left;
        Vertical vertical = Vertical::Top;
        bool wrap = true;        // break lines at the box width
        bool clip_lines = true;  // drop lines that fall below the box
        bool best_fit = false;   // shrink (or grow) the size to fit the box
        float best_fit_min = 10;
        float best_fit_max = 40;
        float line_spacing = 1.0f;
        // A text too big for its box is set smaller, down to this size; what still does not
        // fit ends in an ellipsis, unless it must stay whole (then it shrinks further).
        bool shrink_to_fit = false;
        float shrink_min = 10;
        bool keep_whole = false;
    };

    struct PlacedGlyph {
        std::uint32_t codepoint;
        float x, y;  // pen position on the baseline
    };

    struct Result {
        std::vector<PlacedGlyph> glyphs;
        float size = 0;  // the size used, after best fit
        int lines = 0;
        float width = 0;   // widest line
        float height = 0;  // from the top of the first line to the bottom of the last
        bool cut = false;  // ended in an ellipsis
    };

    static Result layout(const Font& font, std::string_view utf8, float box_width, float box_height,
                         const Style& style);

    static std::vector<std::uint32_t> decode_utf8(std::string_view text);
};

}  // namespace fl::render
