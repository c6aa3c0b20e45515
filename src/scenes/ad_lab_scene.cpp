/*
 * Builds the ad test scene in a single build step: a camera, the AdLab controller, a canvas with a
 * grid of buttons, and a panel with two texts. Each button calls one AdLab method, and the
 * controller writes its results into the two texts handed to it at the end.
 */
#include "scenes/ad_lab_scene.hpp"

#include "engine/camera.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "scenes/ad_lab.hpp"
#include "scenes/ui_builder.hpp"

namespace fl {

void build_ad_lab_scene(SceneBuild& b) {
    Runtime& rt = b.runtime;
    b.step([&rt] {
        const Color ink = Color::rgb(30, 30, 30);
        GameObject* cam = rt.create("Main Camera");
        cam->add<Camera>()->background = Color::rgb(52, 60, 78);
        GameObject* root = rt.create("AdLab");
        auto* lab = root->add<AdLab>();

        GameObject* canvas = ui::canvas(rt, "Canvas");
        ui::text(rt, canvas, "Title", Place::anchored(0, 1, 600, 60, 330, -40), "AD LAB", 40,
                 Color::white())
            ->bold = true;
        // Pairs each button with a member function, so one loop can build them all; the order here
        // is the order on screen.
        const struct {
            const char* name;
            const char* label;
            void (AdLab::*fn)();
        } buttons[] = {
            {"BannerButton", "BANNER", &AdLab::ShowBanner},
            {"SmartBannerButton", "SMART BANNER", &AdLab::ShowSmartBanner},
            {"AdaptiveBannerButton", "ADAPTIVE BANNER", &AdLab::ShowAdaptiveBanner},
            {"MediumRectangleButton", "MEDIUM RECTANGLE", &AdLab::ShowMediumRectangle},
            {"HideBannersButton", "HIDE BANNERS", &AdLab::HideBanners},
            {"InterstitialButton", "INTERSTITIAL", &AdLab::ShowInterstitial},
            {"RewardedButton", "REWARDED", &AdLab::ShowRewarded},
            {"AppOpenButton", "APP OPEN", &AdLab::ShowAppOpen},
            {"ConsentButton", "CONSENT FORM", &AdLab::RunConsentForm},
            {"ResetConsentButton", "FORGET CONSENT", &AdLab::ResetConsent},
        };
        int i = 0;
        for (const auto& bt : buttons) {
            // Integer division picks the column and the remainder the row, five to a column. Entry
            // 7 lands in column 1, row 2: x = 170 + 290 = 460, y = -120 - 124 = -244.
            float x = 170 + 290 * static_cast<float>(i / 5);
            float y = -120 - 62 * static_cast<float>(i % 5);
            // Copied out so the click handler holds the pointer itself, not a reference into the
            // table, which is gone once this step ends.
            auto fn = bt.fn;
            ui::button(rt, canvas, bt.name, Place::anchored(0, 1, 270, 52, x, y), bt.label, bt.name,
                       [lab, fn] { (lab->*fn)(); });
            ++i;
        }
        GameObject* log =
            ui::panel(rt, canvas, "LogPanel", Place::anchored(0, 0, 580, 196, 330, 218),
                      Color::rgb(245, 245, 240), 12);
        // Both texts start empty; AdLab skips writing to either one while its pointer is null.
        lab->log_text = ui::text(rt, log, "Log", Place::anchored(0.5f, 1, 556, 120, 0, -66), "", 15,
                                 ink, TextAnchor::UpperLeft);
        lab->consent_text = ui::text(rt, log, "Consent", Place::anchored(0.5f, 0, 556, 64, 0, 38),
                                     "", 13, Color::rgb(40, 60, 120), TextAnchor::LowerLeft);
    });
}

}  // namespace fl
