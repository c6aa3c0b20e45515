/*
 * Runs one frame of a runtime for each screen size and checks that the canvas keeps the screen's
 * aspect ratio and is just large enough to hold the authored layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ads/canvas_setting.hpp"
#include "engine/application.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/runtime.hpp"

namespace fl {
namespace {

// The canvas takes the screen's shape, and the layout authored for 1280x720 fits inside it.
TEST(CanvasSettingTest, TheAuthoredLayoutFitsEveryScreen) {
    struct Case {
        int w, h;
    };
    for (const Case& c : std::vector<Case>{{1280, 720}, {1920, 1080}, {2400, 1080}, {800, 600}}) {
        Runtime rt(RuntimeOptions::for_tests());
        rt.app().set_screen_size(c.w, c.h);
        GameObject* o = rt.create("Canvas");
        auto* canvas = o->add<Canvas>();
        o->add<CanvasSetting>();
        rt.frame(1.0 / 60);
        const Vec2 size = canvas->size();
        EXPECT_NEAR(size.x / size.y, static_cast<float>(c.w) / static_cast<float>(c.h), 1e-3)
            << c.w << "x" << c.h;
        // The half unit here and below absorbs float rounding in the scaled size.
        EXPECT_GE(size.x + 0.5f, 1280) << c.w << "x" << c.h;
        EXPECT_GE(size.y + 0.5f, 720) << c.w << "x" << c.h;
        // One axis must still match the authored size, or the canvas grew more than needed:
        // 2400x1080 gives 1600x720, and 800x600 gives 1280x960.
        EXPECT_TRUE(size.x < 1280.5f || size.y < 720.5f) << c.w << "x" << c.h << ": not fitted";
    }
}

}  // namespace
}  // namespace fl
