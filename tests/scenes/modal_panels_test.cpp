// Modal panels as a player meets them on screens from 4:3 to 20:9: whatever is pressed
// while one is shown lands on it, its card sits in the middle and clears the HUD badges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "engine/application.hpp"
#include "engine/game_object.hpp"
#include "engine/rect_transform.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/ui_event_system.hpp"
#include "frontend/mainmenu.hpp"
#include "level/game_manager.hpp"
#include "platform/ads/ad_size.hpp"
#include "scenes/game_scenes.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

struct Size {
    int w, h;
};
// 800x600 is 4:3, 1280x720 and 1920x1080 are both 16:9 at different pixel scales, and 2400x1080 is
// 20:9.
const std::vector<Size> kSizes{{800, 600}, {1280, 720}, {1920, 1080}, {2400, 1080}};

// Climbs from `o` through its parents, so the root itself counts as inside. A null `o` gives
// false, so a press with no object under it fails the grid check.
bool within(GameObject* o, const GameObject* root) {
    for (; o; o = o->parent())
        if (o == root) return true;
    return false;
}

Rect screen_of(const GameObject* o) {
    return o->get<RectTransform>()->screen_rect();
}

// The comparisons are strict: boxes that merely share an edge do not overlap. One ending at x =
// 100 and another starting at x = 100 pass as clear of each other.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// The corner the ads manager is set to put the medium rectangle in.
Rect medium_rectangle(int w, int h) {
    const Vec2 m = AdSize::medium_rectangle().pixels(w, h);
    const MediumAdsPosition p =
        AdsManager::Instance->adUnitSettings.AdMediumRectangleIds.MediumRectanglePosition;
    // Right and top are worked out separately, and y grows upwards: a top corner starts at h -
    // m.y, while a left or bottom one starts at 0.
    const bool right = p == MediumAdsPosition::TopRight || p == MediumAdsPosition::BottomRight;
    const bool top = p == MediumAdsPosition::TopLeft || p == MediumAdsPosition::TopRight;
    return {right ? w - m.x : 0, top ? h - m.y : 0, m.x, m.y};
}

// Every point of a grid over the whole screen hits something of the panel.
void expect_takes_every_press(Runtime& rt, const GameObject* panel, const std::string& what) {
    const float w = static_cast<float>(rt.app().screen_width());
    const float h = static_cast<float>(rt.app().screen_height());
    // 17 by 10 points, kept one pixel inside each edge. On an 800 wide screen x runs 1, 50.875 and
    // so on up to 799, so no press falls exactly on the border.
    for (int i = 0; i <= 16; ++i) {
        for (int j = 0; j <= 9; ++j) {
            Vec2 p{1 + (w - 2) * static_cast<float>(i) / 16,
                   1 + (h - 2) * static_cast<float>(j) / 9};
            EXPECT_TRUE(within(rt.ui().hit(p), panel))
                << what << " at " << p.x << "," << p.y << " of " << w << "x" << h;
        }
    }
}

// The card lies wholly on the screen, and in its middle when `centred`.
void expect_on_screen(Runtime& rt, const GameObject* card, const std::string& what,
                      bool centred = true) {
    const float w = static_cast<float>(rt.app().screen_width());
    const float h = static_cast<float>(rt.app().screen_height());
    Rect r = screen_of(card);
    // Only the horizontal check is optional. The vertical middle is checked either way, to within
    // one pixel.
    if (centred) {
        EXPECT_NEAR(r.center().x, w / 2, 1) << what;
    }
    EXPECT_NEAR(r.center().y, h / 2, 1) << what;
    EXPECT_GE(r.x, 0) << what;
    EXPECT_GE(r.y, 0) << what;
    EXPECT_LE(r.x + r.w, w) << what;
    EXPECT_LE(r.y + r.h, h) << what;
}

// Runs the pause menu over a level at each screen size, once for each hand, since the controls'
// side is a stored setting.
TEST(ModalPanels, PauseOverDrivingDimsTakesEveryPressAndClearsTheBadgesAndItsAds) {
    for (Size s : kSizes) {
        for (bool left : {false, true}) {
            // A new runtime for each combination keeps stored settings and objects of one from
            // reaching the next. The level and the hand are stored before the load, so they are in
            // place when the scene starts.
            test::TestRuntime t;
            register_game_scenes(t->scenes());
            t->app().set_screen_size(s.w, s.h);
            t->prefs().set_int("levelNumber", 2);
            t->prefs().set_int("LeftHanded", left ? 1 : 0);
            t->scenes().load("Gameplay");
            t.frames(3);
            GameManager& gm = *GameManager::instance;
            gm.pause();
            t.frames(1);
            const std::string at =
                std::to_string(s.w) + "x" + std::to_string(s.h) + (left ? " left-handed" : "");
            expect_takes_every_press(*t, gm.pauseMenu, "pause " + at);
            // Right of centre: the medium rectangle it shows takes the bottom left, the
            // banner the top centre.
            expect_on_screen(*t, gm.pauseMenu, "pause " + at, false);
            // medium_rectangle() reads the ad position through this pointer, so a missing manager
            // has to end the test before the boxes are built.
            ASSERT_NE(AdsManager::Instance, nullptr);
            const Vec2 strip = AdSize::banner().pixels(s.w, s.h);
            const std::vector<std::pair<std::string, Rect>> boxes{
                {"pause card", screen_of(gm.pauseMenu)},
                {"medium rectangle", medium_rectangle(s.w, s.h)},
                {"banner", Rect{(s.w - strip.x) * 0.5f, s.h - strip.y, strip.x, strip.y}}};
            // Starting j at i + 1 compares each pair of boxes once: card with rectangle, card with
            // banner, rectangle with banner. Each box is then held against the three badges, nine
            // checks more.
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(overlaps(boxes[i].second, boxes[j].second))
                        << boxes[i].first << " and " << boxes[j].first << " " << at;
                for (const char* badge : {"LevelBadge", "CashBadge", "PauseButton"}) {
                    GameObject* b = gm.drvcanvas1->find_child(badge);
                    ASSERT_NE(b, nullptr) << badge;
                    EXPECT_FALSE(overlaps(boxes[i].second, screen_of(b)))
                        << boxes[i].first << " covers " << badge << " " << at;
                }
            }
        }
    }
}

TEST(ModalPanels, MenuCardsTakeEveryPressAndSitInTheMiddle) {
    for (Size s : kSizes) {
        test::TestRuntime t;
        register_game_scenes(t->scenes());
        t->app().set_screen_size(s.w, s.h);
        t->scenes().load("mainmenu");
        t.frames(3);
        mainmenu& m = *mainmenu::Instance;
        GameObject* promo = m.mainpanel->parent()->find_child("PromotionPanel");
        ASSERT_NE(promo, nullptr);
        const std::string at = std::to_string(s.w) + "x" + std::to_string(s.h);
        for (GameObject* panel : {m.settingPanel, m.exittPanel, m.purchaseWarning, promo}) {
            // One panel is shown at a time and hidden again afterwards, so a press that lands
            // outside it cannot be taken by the one before. The frame in between lets the newly
            // shown panel settle before it is hit and measured; its first child is the card.
            panel->set_active(true);
            t.frames(1);
            expect_takes_every_press(*t, panel, panel->name + " " + at);
            expect_on_screen(*t, panel->child(0), panel->name + " " + at);
            if (panel != m.exittPanel) {  // the exit notice hides the cash bar itself
                EXPECT_FALSE(overlaps(screen_of(panel->child(0)), screen_of(m.scorbar)))
                    << panel->name << " " << at;
            }
            panel->set_active(false);
        }
    }
}

}  // namespace
}  // namespace fl
