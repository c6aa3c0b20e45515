// Every authored label of every scene, set as the window sets it at four screen sizes:
// no line breaks inside a word and nothing lies outside its box.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/application.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/text.hpp"
#include "render/font.hpp"
#include "render/text_layout.hpp"
#include "render/ui_renderer.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/showroom_scene.hpp"
#include "support/test_runtime.hpp"

namespace fl::render {
namespace {

// The Unicode horizontal ellipsis, a single code point that ends a shortened text.
constexpr std::uint32_t kEllipsis = 0x2026;

// Splits at spaces and newlines and writes each word as its code points in decimal, so "Hi"
// becomes "72.105.". The dots keep different words apart: without them 1, 12 and 11, 2 would read
// the same. The last entry is the word being built, and a run of separators adds no empty ones.
std::vector<std::string> words(const std::vector<std::uint32_t>& cps) {
    std::vector<std::string> out(1);
    for (std::uint32_t c : cps) {
        if (c == ' ' || c == '\n') {
            if (!out.back().empty()) out.emplace_back();
        } else {
            out.back() += std::to_string(c) + ".";
        }
    }
    // Empty text or a separator at the end leaves an unfilled word behind.
    if (out.back().empty()) out.pop_back();
    return out;
}

// Looks for the bold face beside the default font by swapping the file name. If that fails, bold
// becomes the regular face, so bold labels are still measured, though with regular widths.
struct Fonts {
    Font regular, bold;
    Fonts() {
        std::string error;
        const std::string path = Font::find_default_font();
        regular.load_file(path, error);
        auto at = path.rfind("DejaVuSans.ttf");
        if (at != std::string::npos)
            bold.load_file(path.substr(0, at) + "DejaVuSans-Bold.ttf", error);
        if (!bold.loaded()) bold.load_file(path, error);
    }
};

// What is wrong with a text as laid out in its box, or empty.
std::string check(const Font& font, const Text& t, Rect box, float scale) {
    const auto style = UiRenderer::text_style(t, scale);
    const auto r = TextLayout::layout(font, t.text, box.w, box.h, style);
    std::ostringstream why;
    // One pixel of overhang is allowed on each axis.
    if (r.width > box.w + 1 || r.height > box.h + 1)
        why << "outside its box (" << r.width << "x" << r.height << " in " << box.w << "x" << box.h
            << ") ";
    // Lines from the glyphs' baselines; every piece of a line must be a whole word.
    const auto all = words(TextLayout::decode_utf8(t.text));
    // A piece of a line that is not among these was split by a line break: "CHROME" set as "CHR"
    // and "OME" gives two unknown pieces.
    const std::set<std::string> known(all.begin(), all.end());
    std::vector<std::vector<std::uint32_t>> lines;
    // Lower than any baseline, so the first glyph opens a line and lines.back() below is never
    // called on an empty list.
    float y = -1e9f;
    for (const auto& g : r.glyphs) {
        // Glyphs of one line share exactly the same y, and the layout lists them line by line, so
        // a change of y starts a new line.
        if (g.y != y) lines.emplace_back();
        y = g.y;
        lines.back().push_back(g.codepoint);
    }
    for (auto& line : lines) {
        const bool cut = !line.empty() && line.back() == kEllipsis;
        if (cut) line.pop_back();
        auto pieces = words(line);
        if (cut && !pieces.empty()) pieces.pop_back();  // the shortened word before the dots
        for (const auto& p : pieces)
            if (!known.count(p)) why << "a word broken ";
    }
    if (r.cut && t.keep_whole) why << "cut short though it must stay whole ";
    return why.str();
}

TEST(LabelLayout, EveryAuthoredLabelFitsItsBoxWithNoWordBroken) {
    Fonts fonts;
    ASSERT_TRUE(fonts.regular.loaded());
    const std::vector<std::pair<int, int>> sizes{
        {800, 600}, {1280, 720}, {1920, 1080}, {2400, 1080}};
    int checked = 0;
    for (const char* scene : {"Splash", "Consent", "mainmenu", "Gameplay", kShowroomScene}) {
        for (auto [w, h] : sizes) {
            // A new runtime for each scene and size, with the screen size and level set before the
            // scene loads.
            test::TestRuntime t;
            register_game_scenes(t->scenes());
            t->app().set_screen_size(w, h);
            t->prefs().set_int("levelNumber", 1);
            t->scenes().load(scene);
            t.frames(3);
            for (const auto& o : t->objects()) {
                const Text* text = o->get<Text>();
                const RectTransform* rect = o->get<RectTransform>();
                // Destroyed objects can still be in the list, and labels without text have nothing
                // to measure.
                if (!text || !rect || text->text.empty() || o->destroyed()) continue;
                const Canvas* canvas = rect->canvas();
                if (!canvas) continue;
                // The canvas scale goes along because the box is in screen pixels while the text's
                // size is authored in canvas units.
                const std::string problem = check(text->bold ? fonts.bold : fonts.regular, *text,
                                                  rect->screen_rect(), canvas->scale_factor());
                EXPECT_EQ(problem, "") << scene << " " << w << "x" << h << " " << o->name << " \""
                                       << text->text << "\"";
                ++checked;
            }
        }
    }
    // Without this the test would pass if the loops found no labels at all.
    EXPECT_GT(checked, 100);
}

// The rules on their own, with one narrow box.
TEST(LabelLayout, ShrinksThenEllipsisesButKeepsWholeTextsWhole) {
    Fonts fonts;
    ASSERT_TRUE(fonts.regular.loaded());
    TextLayout::Style s;
    s.size = 30;
    s.shrink_to_fit = true;
    s.shrink_min = 18;
    s.horizontal = TextLayout::Horizontal::Center;
    const auto chrome = TextLayout::layout(fonts.regular, "CHROME", 90, 40, s);
    EXPECT_LT(chrome.size, 30);
    EXPECT_GE(chrome.size, 18);
    EXPECT_FALSE(chrome.cut);
    EXPECT_EQ(chrome.lines, 1);
    // Twenty letters in 90 pixels leave 4.5 each, too little even at the smallest size of 18, so
    // the size stops there and the text is cut.
    const auto lengthy = TextLayout::layout(fonts.regular, "SUPERCALIFRAGILISTIC", 90, 40, s);
    EXPECT_EQ(lengthy.size, 18);
    EXPECT_TRUE(lengthy.cut);
    EXPECT_LE(lengthy.width, 90);
    EXPECT_EQ(lengthy.glyphs.back().codepoint, kEllipsis);
    // The same word and box, but now all twenty letters must stay, with no ellipsis, and still be
    // no wider than 90.
    s.keep_whole = true;
    const auto whole = TextLayout::layout(fonts.regular, "SUPERCALIFRAGILISTIC", 90, 40, s);
    EXPECT_FALSE(whole.cut);
    EXPECT_LE(whole.width, 90);
    EXPECT_EQ(whole.glyphs.size(), 20u);
}

}  // namespace
}  // namespace fl::render
