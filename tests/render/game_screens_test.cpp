// Plays through the real scenes as a player would (headless-speed frames, pointer clicks) and
// draws the screens a player sees on the way, checking that each shows its text.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "engine/button.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/text.hpp"
#include "render/window_backend.hpp"
#include "scenes/game_scenes.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl::render {
namespace {

// Couples a real renderer with a runtime that the tests step by hand. Nothing moves between two
// frame calls, so a picture and the objects looked up after it show the same state.
class GameScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowOptions options;
        options.allow_offscreen = true;
        options.vsync = false;
        options.mute = true;
        std::string error;
        // Without a GL context the test is skipped. TearDown still runs then, with rt null and dir
        // empty.
        if (backend.open(options, error) != WindowBackend::Status::Ok)
            GTEST_SKIP() << "no GL context: " << error;
        dir = std::filesystem::temp_directory_path() /
              ("fareline-screens-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        RuntimeOptions ro;
        ro.data_dir = dir.string();
        ro.in_memory_prefs = true;
        ro.log_to_stderr = false;
        rt = std::make_unique<Runtime>(ro);
        // Click positions, text boxes and screenshot pixels are compared with one another, so the
        // runtime has to use the backend's size.
        rt->app().set_screen_size(backend.width(), backend.height());
        register_game_scenes(rt->scenes());
    }
    void TearDown() override {
        // The runtime goes first because its data directory is deleted next. The error code keeps
        // a failed deletion from throwing.
        rt.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Tests the condition before each frame and once more after the last, so a condition that
    // already holds costs no frame. At 1/60 second a frame, 600 frames are 10 seconds of game
    // time.
    bool step_until(const std::function<bool()>& done, int max_frames) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            rt->frame(1.0 / 60.0);
        }
        return done();
    }

    // Finds the first active text with exactly this content, or null. The scene owns it, so the
    // pointer must not be kept across a scene change.
    Text* shown_text(const std::string& content) {
        for (Text* t : rt->find_components<Text>())
            if (t->is_active_and_enabled() && t->text == content) return t;
        return nullptr;
    }

    Button* shown_button(const std::string& object_name) {
        for (Button* b : rt->find_components<Button>())
            if (b->is_active_and_enabled() && b->object().name == object_name) return b;
        return nullptr;
    }

    // A press and release of the mouse over the middle of the object, one frame each.
    void click(GameObject& o) {
        // The object needs a RectTransform. Press and release take a frame each, so the game gets
        // to see both.
        Vec2 p = o.get<RectTransform>()->screen_rect().center();
        rt->input().set_pointer(p);
        rt->input().set_mouse_button(0, true);
        rt->frame(1.0 / 60.0);
        rt->input().set_mouse_button(0, false);
        rt->frame(1.0 / 60.0);
    }

    // Draws the current state without advancing it. The picture is also written to disk when the
    // environment variable names a directory.
    Screenshot draw(const std::string& name) {
        backend.render(*rt);
        Screenshot shot = backend.capture();
        if (const char* d = std::getenv("FARELINE_TEST_SHOTS"))
            shot.write_png(std::string(d) + "/" + name + ".png");
        return shot;
    }

    WindowBackend backend;
    std::filesystem::path dir;
    std::unique_ptr<Runtime> rt;
};

// Share of the text's box drawn in (close to) the text colour: glyphs cover some of it, never
// all of it.
double glyph_coverage(const Screenshot& shot, const Text& text) {
    Rect r = text.object().get<RectTransform>()->screen_rect();
    int x0 = std::max(0, static_cast<int>(r.x)),
        x1 = std::min(shot.width, static_cast<int>(r.x + r.w));
    // Text boxes count y from the bottom and picture rows from the top. In a picture 720 high, a
    // box at y 100 with height 50 covers rows 570 to 619.
    int y1 = std::min(shot.height, shot.height - static_cast<int>(r.y));
    int y0 = std::max(0, shot.height - static_cast<int>(r.y + r.h));
    int hits = 0, total = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const auto* p = shot.pixel(x, y);
            // Adds up the differences of the three channels, so a pixel that is off by 0.08 in
            // each still counts at 0.24.
            float d = std::fabs(p[0] / 255.0f - text.color.r) +
                      std::fabs(p[1] / 255.0f - text.color.g) +
                      std::fabs(p[2] / 255.0f - text.color.b);
            hits += d < 0.25f ? 1 : 0;
            ++total;
        }
    }
    // A box wholly outside the picture has no pixels and yields 0, which expect_glyphs then
    // reports as missing glyphs.
    return total > 0 ? static_cast<double>(hits) / total : 0.0;
}

// Distinct colours in a coarse grid: a blank or single-colour frame has one or two.
int colours(const Screenshot& shot) {
    std::set<int> seen;
    for (int y = 0; y < shot.height; y += 8)
        for (int x = 0; x < shot.width; x += 8) {
            const auto* p = shot.pixel(x, y);
            seen.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
        }
    return static_cast<int>(seen.size());
}

void expect_glyphs(const Screenshot& shot, const Text* text, const char* what) {
    // A failed assertion leaves only this helper. It prevents the null access below, while the
    // calling test goes on.
    ASSERT_NE(text, nullptr) << what << " is not shown";
    double c = glyph_coverage(shot, *text);
    EXPECT_GT(c, 0.01) << what << ": no glyph pixels";
    EXPECT_LT(c, 0.7) << what << ": a filled block, not glyphs";
}

TEST_F(GameScreensTest, PrivacyMenuGaragePickUpAndDriving) {
    rt->scenes().load(0);
    ASSERT_TRUE(step_until([&] { return shown_button("AcceptButton") != nullptr; }, 600));
    auto privacy = draw("screen_privacy");
    EXPECT_GT(colours(privacy), 5);
    expect_glyphs(privacy, shown_text("ACCEPT"), "privacy panel's ACCEPT");

    click(shown_button("AcceptButton")->object());
    // Waits for scene and button together, as the next steps need the menu to be active and its
    // controls shown.
    ASSERT_TRUE(step_until(
        [&] { return rt->scenes().active_name() == "mainmenu" && shown_button("PlayButton"); },
        1800));
    // The condition is never true, so this runs exactly 30 frames; the result is of no interest.
    step_until([] { return false; }, 30);  // let the menu settle
    auto menu = draw("screen_menu");
    EXPECT_GT(colours(menu), 20) << "menu shows the display car in 3D";
    expect_glyphs(menu, shown_text("PLAY"), "menu's PLAY");

    click(shown_button("GarageButton")->object());
    ASSERT_TRUE(step_until([&] { return shown_text("GARAGE") != nullptr; }, 120));
    auto garage = draw("screen_garage");
    expect_glyphs(garage, shown_text("GARAGE"), "car chooser's title");

    // Set before the scene is loaded, so that the value is in place when the scene starts.
    rt->prefs().set_int("levelNumber", 1);
    rt->scenes().load("Gameplay");
    ASSERT_TRUE(step_until([&] { return shown_button("OKButton") != nullptr; }, 3600));
    auto pickup = draw("screen_pickup");
    EXPECT_GT(colours(pickup), 30) << "the street behind the mission panel";
    expect_glyphs(pickup, shown_text("MISSION"), "mission title");

    click(shown_button("OKButton")->object());
    auto driving = [&] {
        // Driving has begun once some vehicle's controls are active in the scene. Vehicles without
        // a controls_root are passed over.
        for (VehicleController* v : rt->find_components<VehicleController>())
            if (v->controls_root && v->controls_root->active_in_hierarchy()) return true;
        return false;
    };
    ASSERT_TRUE(step_until(driving, 7200));
    step_until([] { return false; }, 60);
    auto drive = draw("screen_driving");
    EXPECT_GT(colours(drive), 30);
    expect_glyphs(drive, shown_text("LEVEL"), "level counter");
    // The steering wheel (the default scheme) is drawn bottom-left in light grey.
    int wheel = 0;
    // Looks at the left quarter of the bottom third, since picture rows grow downwards. At 1280 by
    // 720 that is 320 by 240 pixels, of which more than 2000 must be light in all three channels.
    for (int y = drive.height * 2 / 3; y < drive.height; ++y)
        for (int x = 0; x < drive.width / 4; ++x) {
            const auto* p = drive.pixel(x, y);
            wheel += (p[0] > 200 && p[1] > 200 && p[2] > 200) ? 1 : 0;
        }
    EXPECT_GT(wheel, 2000) << "steering wheel";
}

}  // namespace
}  // namespace fl::render
