/*
 * Checks two text parsers, InputScript for timed input and WindowOptions for command-line flags,
 * by their results and their error messages. A script goes through parse into a list of actions,
 * then due is called with a rising time and frame and hands out what has come up, until finished
 * is true. Both parsers return false on bad input and put the reason in the error string.
 */
#include "render/input_script.hpp"

#include <gtest/gtest.h>

#include "render/window_options.hpp"

namespace fl::render {
namespace {

using Kind = InputScript::Kind;

TEST(InputScriptTest, ParsesEveryActionAndHandsThemOutOnce) {
    InputScript s;
    std::string error;
    ASSERT_TRUE(s.parse(R"(# menu walk
0.5 click 640 360
1   key Escape       # back
f90 press Play Button
2   down 10 20
2   move 30 40
2.5 up 30 40
3   keydown Up
3.5 keyup Up
4   screenshot shots/menu.png
5   quit
)",
                        error))
        << error;
    // The heading comment is not an action, which leaves ten. The comment after Escape is cut off
    // along with the spaces before it, while the space inside "Play Button" stays.
    ASSERT_EQ(s.actions().size(), 10u);
    EXPECT_EQ(s.actions()[0].kind, Kind::Click);
    EXPECT_EQ(s.actions()[0].x, 640);
    EXPECT_EQ(s.actions()[1].name, "Escape");
    EXPECT_EQ(s.actions()[2].frame, 90);
    EXPECT_EQ(s.actions()[2].name, "Play Button");
    EXPECT_EQ(s.actions()[8].name, "shots/menu.png");

    EXPECT_TRUE(s.due(0.4, 1).empty());
    // The limit is inclusive: at 1.0 both the click of 0.5 and the key of 1 are due.
    auto first = s.due(1.0, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[1].kind, Kind::Key);
    // In file order: the frame-timed press holds back what follows it.
    EXPECT_TRUE(s.due(4.0, 89).empty());
    // Frame 90 frees the press and the six actions behind it whose times have passed, down to the
    // screenshot at 4. Only the quit at 5 is left.
    EXPECT_EQ(s.due(4.0, 90).size(), 7u);
    EXPECT_TRUE(s.due(4.0, 91).empty());
    EXPECT_EQ(s.due(9.0, 200).size(), 1u);
    EXPECT_TRUE(s.finished());
}

TEST(InputScriptTest, RejectsBadLinesWithTheirNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 jump", "line 1: unknown action 'jump'"},
        {"\n\nsoon click 1 2", "line 3: bad time 'soon'"},
        {"-1 quit", "line 1: bad time '-1'"},
        {"f1.5 quit", "line 1: bad frame 'f1.5'"},
        {"f1e30 quit", "line 1: bad frame 'f1e30'"},
        {"1e300 quit", "line 1: bad time '1e300'"},
        {"1 click 1e300 2", "line 1: click wants X Y"},
        {"1 click 10", "line 1: click wants X Y"},
        {"1 click 10 x", "line 1: click wants X Y"},
        {"1 key", "line 1: key wants a name"},
        {"1 quit now", "line 1: unexpected 'now'"},
        {"2", "line 1: missing action"},
    };
    for (const auto& [text, message] : cases) {
        InputScript s;
        std::string error;
        EXPECT_FALSE(s.parse(text, error)) << text;
        EXPECT_EQ(error, message);
        EXPECT_TRUE(s.actions().empty());
    }
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.load("no/such/script.txt", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

TEST(WindowOptionsTest, TakesWindowFlagsAndLeavesTheRest) {
    WindowOptions o;
    std::vector<std::string> rest;
    std::string error;
    ASSERT_TRUE(
        WindowOptions::parse({"--size", "800x600", "--data-dir", "d", "--fullscreen",
                              "--screenshot", "a.png", "--script", "s.txt", "--fixed-step", "0.05",
                              "--autoplay", "--bench-from", "1700", "--bench-frames", "3250"},
                             o, rest, error))
        << error;
    EXPECT_EQ(o.width, 800);
    EXPECT_EQ(o.height, 600);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.screenshot, "a.png");
    // Neither --frames nor an offscreen flag was given: --screenshot alone sets both this and the
    // single frame below.
    EXPECT_TRUE(o.allow_offscreen) << "a screenshot needs no visible window";
    EXPECT_EQ(o.frames, 1);
    EXPECT_EQ(o.script, "s.txt");
    EXPECT_DOUBLE_EQ(o.fixed_step, 0.05);
    EXPECT_EQ(o.bench_from, 1700);
    EXPECT_EQ(o.bench_frames, 3250);
    // Flags the parser does not know are passed on in their order, together with their values, for
    // another parser to read.
    EXPECT_EQ(rest, (std::vector<std::string>{"--data-dir", "d", "--autoplay"}));

    const std::vector<std::string> bad[] = {
        {"--size", "800"},
        {"--size", "10x10"},
        {"--size", "800x600x2"},
        {"--frames", "0"},
        {"--frames", "ten"},
        {"--bench-frames", "-3"},
        {"--fixed-step", "2"},
        {"--screenshot"},
        {"--size", "x600"},
        {"--size", "16384x16384"},
        {"--size", "8193x600"},
        // Timing from a frame the run never reaches, or with no benchmark at all.
        {"--bench-frames", "600", "--bench-from", "600"},
        {"--bench-from", "10"},
    };
    for (const auto& args : bad) {
        WindowOptions w;
        std::vector<std::string> r;
        std::string e;
        EXPECT_FALSE(WindowOptions::parse(args, w, r, e)) << args[0] << " " << args.back();
        EXPECT_FALSE(e.empty());
        // A size that cannot be read and one out of range get the same message, which names the
        // limits; 8193 is one past the upper one.
        if (args[0] == "--size") {
            EXPECT_NE(e.find("from 64x64 to 8192x8192"), std::string::npos) << e;
        }
    }
}

}  // namespace
}  // namespace fl::render
