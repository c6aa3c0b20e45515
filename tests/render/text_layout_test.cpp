#include "render/text_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "render/glyph_cache.hpp"

namespace fl::render {
namespace {

class TextLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string path = Font::find_default_font(), error;
        if (path.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
        ASSERT_TRUE(font.load_file(path, error)) << error;
    }

    // Extent of the pen positions of each line's glyphs.
    struct Box {
        float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    };
    Box extent(const TextLayout::Result& r, float size) {
        Box b;
        for (const auto& g : r.glyphs) {
            b.left = std::min(b.left, g.x);
            b.right = std::max(b.right, g.x + font.advance(g.codepoint, size));
            b.top = std::min(b.top, g.y - font.ascent(size));
            b.bottom = std::max(b.bottom, g.y - font.descent(size));
        }
        return b;
    }

    Font font;
};

TEST_F(TextLayoutTest, WrapsAtWordsWithinTheBox) {
    TextLayout::Style s;
    s.size = 20;
    s.clip_lines = false;
    auto r =
        TextLayout::layout(font, "PICK UP THE PASSENGER AND DROP THEM OFF AT HOME.", 200, 500, s);
    EXPECT_GE(r.lines, 3);
    EXPECT_LE(r.width, 200.5f);
    // No word is broken: every line starts with a letter that began a word.
    std::vector<float> ys;
    for (const auto& g : r.glyphs)
        if (ys.empty() || g.y != ys.back()) ys.push_back(g.y);
    EXPECT_EQ(static_cast<int>(ys.size()), r.lines);
    // A single word wider than the box stays whole on its line: shrinking or an ellipsis
    // deal with it, never a break inside it.
    auto long_word = TextLayout::layout(font, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 100, 500, s);
    EXPECT_EQ(long_word.lines, 1);
    EXPECT_EQ(long_word.glyphs.size(), 26u);
    // Explicit breaks start new lines; without wrapping only they do.
    s.wrap = false;
    auto two = TextLayout::layout(font, "LEVEL\nCOMPLETE WITH A LONG LINE", 50, 500, s);
    EXPECT_EQ(two.lines, 2);
}

TEST_F(TextLayoutTest, NineAlignmentsPlaceTheBlock) {
    const float w = 400, h = 200;
    TextLayout::Style s;
    s.size = 24;
    for (int a = 0; a < 9; ++a) {
        s.horizontal = static_cast<TextLayout::Horizontal>(a % 3);
        s.vertical = static_cast<TextLayout::Vertical>(a / 3);
        auto r = TextLayout::layout(font, "OK", w, h, s);
        Box b = extent(r, s.size);
        float gap_left = b.left, gap_right = w - b.right;
        float gap_top = b.top, gap_bottom = h - b.bottom;
        SCOPED_TRACE("alignment " + std::to_string(a));
        switch (a % 3) {
            case 0:
                EXPECT_NEAR(gap_left, 0, 1);
                break;
            case 1:
                EXPECT_NEAR(gap_left, gap_right, 2);
                break;
            case 2:
                EXPECT_NEAR(gap_right, 0, 1.5f);
                break;
        }
        switch (a / 3) {
            case 0:
                EXPECT_NEAR(gap_top, 0, 1);
                break;
            case 1:
                EXPECT_NEAR(gap_top, gap_bottom, 2);
                break;
            case 2:
                EXPECT_NEAR(gap_bottom, 0, 1);
                break;
        }
    }
}

TEST_F(TextLayoutTest, BestFitTakesTheLargestSizeThatFits) {
    TextLayout::Style s;
    s.best_fit = true;
    s.best_fit_min = 10;
    s.best_fit_max = 70;
    auto r = TextLayout::layout(font, "Please Wait Loading Ads...", 600, 150, s);
    EXPECT_LT(r.size, 70);
    EXPECT_GE(r.size, 10);
    EXPECT_LE(r.width, 600.5f);
    EXPECT_LE(r.height, 150.5f);
    // One size more would not fit.
    s.best_fit = false;
    s.clip_lines = false;
    s.size = r.size + 1;
    auto bigger = TextLayout::layout(font, "Please Wait Loading Ads...", 600, 150, s);
    EXPECT_TRUE(bigger.width > 600 || bigger.height > 150);
    // Short text in a big box stops at the maximum; hopeless text stays at the minimum.
    s.best_fit = true;
    EXPECT_EQ(TextLayout::layout(font, "OK", 600, 150, s).size, 70);
    EXPECT_EQ(TextLayout::layout(font, "A LONG SENTENCE THAT CANNOT FIT", 20, 5, s).size, 10);
}

TEST_F(TextLayoutTest, TruncatesLinesBelowTheBoxButKeepsTheFirst) {
    TextLayout::Style s;
    s.size = 20;
    auto r = TextLayout::layout(font, "ONE\nTWO\nTHREE\nFOUR", 300, 50, s);
    EXPECT_EQ(r.lines, 2);
    EXPECT_LE(r.height, 50.5f);
    auto tiny = TextLayout::layout(font, "ONE\nTWO", 300, 3, s);
    EXPECT_EQ(tiny.lines, 1);
}

TEST(TextLayoutUtf8, DecodesAndReplacesBadBytes) {
    struct Case {
        std::string text;
        std::vector<std::uint32_t> cps;
    };
    const Case cases[] = {
        {"Az", {'A', 'z'}},
        {"\xC3\xA9", {0xE9}},                      // é
        {"\xE2\x82\xAC", {0x20AC}},                // €
        {"\xF0\x9F\x9A\x95", {0x1F695}},           // four bytes
        {"a\xFFz", {'a', 0xFFFD, 'z'}},            // not a lead byte
        {"\xE2\x82", {0xFFFD}},                    // cut short
        {"line\r\n", {'l', 'i', 'n', 'e', '\n'}},  // CR dropped
    };
    for (const auto& c : cases) EXPECT_EQ(TextLayout::decode_utf8(c.text), c.cps) << c.text;
}

TEST_F(TextLayoutTest, GlyphCacheKeepsGlyphsInPlaceWithinAFrame) {
    GlyphCache cache(font, 128);
    EXPECT_TRUE(cache.needs_clear()) << "a new atlas starts blank";
    ASSERT_EQ(cache.uploads().size(), 1u) << "but for the white texel of plain quads";
    EXPECT_EQ(cache.uploads()[0].pixels, std::vector<std::uint8_t>(4, 255));
    cache.uploaded();
    const auto first = cache.glyph('A', 40);
    EXPECT_GT(first.width, 0);
    // Only the new glyph's image goes up, at its place in the atlas.
    ASSERT_EQ(cache.uploads().size(), 1u);
    const auto& up = cache.uploads()[0];
    EXPECT_EQ(up.x, static_cast<int>(first.u0 * 128 + 0.5f));
    EXPECT_EQ(up.y, static_cast<int>(first.v0 * 128 + 0.5f));
    EXPECT_EQ(up.width, first.width);
    EXPECT_EQ(up.pixels.size(), static_cast<std::size_t>(first.width * first.height));
    EXPECT_FALSE(cache.needs_clear());
    // Fill the small atlas far past its size.
    for (std::uint32_t c = 'B'; c <= 'Z'; ++c) cache.glyph(c, 40);
    const auto again = cache.glyph('A', 40);
    EXPECT_EQ(again.u0, first.u0);
    EXPECT_EQ(again.v0, first.v0);
    EXPECT_EQ(cache.resets(), 0);
    // Between frames a full atlas starts over; the white texel for plain quads survives.
    cache.begin_frame();
    EXPECT_EQ(cache.resets(), 1);
    EXPECT_EQ(cache.glyph_count(), 0u);
    EXPECT_TRUE(cache.needs_clear());
    EXPECT_EQ(cache.uploads().front().pixels[0], 255);
    EXPECT_GT(cache.glyph('A', 40).width, 0);
    // A space has no image; an unknown character falls back to the replacement glyph.
    EXPECT_EQ(cache.glyph(' ', 40).width, 0);
    EXPECT_GT(cache.glyph(0x10FFFD, 40).width, 0);
}

}  // namespace
}  // namespace fl::render
