// The windowed program as a player or a test script starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "render/screenshot.hpp"

namespace fl::render {
namespace {

// Starts the built program through the shell in a directory of its own and judges it by exit
// status, stderr and the files it leaves.
class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's files.
        dir = std::filesystem::temp_directory_path() /
              ("fareline-cli-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Runs the game with `env_prefix` (for example "env -u DISPLAY") and returns its exit
    // status; stderr lands in `err`.
    int run(const std::string& env_prefix, const std::string& args) {
        // Paths are quoted here, but env_prefix and args go to the shell as they are, so callers
        // must quote any path inside them.
        std::string cmd = env_prefix + " '" + std::string(FARELINE_BINARY) + "' --data-dir '" +
                          (dir / "data").string() + "' " + args + " > '" +
                          (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
        int status = std::system(cmd.c_str());
        std::ifstream in(dir / "err.txt");
        std::stringstream ss;
        ss << in.rdbuf();
        err = ss.str();
        // The wait status has to be unpacked before it can be compared. -1 is no valid exit code,
        // so an abnormal end matches no expected result.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string file(const char* name) const { return (dir / name).string(); }

    std::filesystem::path dir;
    std::string err;
};

// Removes the variables that could point to a display, so these tests behave alike on a desktop
// and on a machine without one.
const char* kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

TEST_F(CommandLineTest, WithoutADisplaySaysSoAndSuggestsHeadless) {
    EXPECT_EQ(run(kNoDisplay, "--frames 5"), 1);
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    // Counts line ends, so further output after the message would fail.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
}

TEST_F(CommandLineTest, ScreenshotNeedsNoVisibleWindow) {
    // The same environment that stops the plain start above must work here, because the picture
    // needs no window.
    ASSERT_EQ(run(kNoDisplay, "--screenshot '" + file("shot.png") + "' --frames 20"), 0) << err;
    Screenshot shot;
    ASSERT_TRUE(Screenshot::read_png(file("shot.png"), shot));
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
}

TEST_F(CommandLineTest, ScriptPressesThroughToTheMenu) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
    {
        // The inner block closes the file, so the script is completely written before the program
        // reads it.
        std::ofstream script(file("walk.txt"));
        script << "# accept the privacy panel, then look at the menu\n"
                  "0.3 press AcceptButton\n"
                  "f30 screenshot "
               << file("privacy.png") << "\n";
    }
    // The menu opens with its app-open ad over it; this look is at the menu itself.
    std::ofstream(file("no-app-open.json")) << R"({"fail": {"app_open": "no_fill"}})";
    // One run gives both pictures: the script takes the privacy panel on the way, and the option
    // takes the menu.
    ASSERT_EQ(run("", "--script '" + file("walk.txt") + "' --screenshot '" + file("menu.png") +
                          "' --ad-network '" + file("no-app-open.json") + "' --frames 420"),
              0)
        << err;
    Screenshot privacy, menu;
    ASSERT_TRUE(Screenshot::read_png(file("privacy.png"), privacy));
    ASSERT_TRUE(Screenshot::read_png(file("menu.png"), menu));
    // Samples every eighth pixel and keeps the top four bits of each channel, so (255, 128, 16)
    // becomes 0xF81. Slight differences in shade then count as one colour.
    auto colours = [](const Screenshot& s) {
        std::set<int> seen;
        for (int y = 0; y < s.height; y += 8)
            for (int x = 0; x < s.width; x += 8) {
                const auto* p = s.pixel(x, y);
                seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            }
        return seen.size();
    };
    // The flat privacy card against the 3D menu with its shaded display car.
    EXPECT_GT(colours(menu), colours(privacy) + 20);

    // The temporary stream closes at the end of this statement, before the program starts.
    std::ofstream(file("bad.txt")) << "1 jump\n";
    EXPECT_EQ(run("", "--script '" + file("bad.txt") + "' --frames 5"), 1);
    EXPECT_NE(err.find("line 1: unknown action 'jump'"), std::string::npos) << err;
}

}  // namespace
}  // namespace fl::render
