/*
 * Registers one build step that makes the consent screen: the ads manager, a camera, a Loading
 * component and a canvas with two panels that fill it. Both panels start inactive and are handed
 * to the Loading component, so nothing here decides which one shows or when. The two buttons only
 * call back into that component. Analytics are bound at the end, when the component already holds
 * its link and both panels.
 */
#include "scenes/consent_scene.hpp"

#include <memory>

#include "engine/camera.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "frontend/links.hpp"
#include "frontend/loading.hpp"
#include "scenes/ad_placement.hpp"
#include "scenes/analytics_bindings.hpp"
#include "scenes/ui_builder.hpp"

namespace fl {

void build_consent_scene(SceneBuild& b) {
    Runtime& rt = b.runtime;
    b.step([&rt] {
        const Color night = Color::rgb(24, 28, 40);
        const Color ink = Color::rgb(30, 30, 30);
        make_ads_manager(rt);
        GameObject* cam = rt.create("Main Camera");
        cam->add<Camera>()->background = night;
        GameObject* o = rt.create("Loading");
        auto* loading = o->add<Loading>();
        loading->terms_url = Links::build(rt.log()).privacy_policy;

        GameObject* canvas = ui::canvas(rt, "Canvas");
        GameObject* lp =
            ui::panel(rt, canvas, "loadingpanel", Place::fill(), Color::rgb(255, 193, 37), 0);
        lp->set_active(false);
        ui::text(rt, lp, "Title", Place::anchored(0.5f, 0.6f, 700, 120), "FARELINE", 90, ink)
            ->bold = true;
        ui::text(rt, lp, "Loading", Place::anchored(0.5f, 0.35f, 500, 50), "LOADING...", 30, ink);
        loading->loadingpanel = lp;

        GameObject* pp = ui::panel(rt, canvas, "privacypanel", Place::fill(), night, 0);
        pp->set_active(false);
        GameObject* card = ui::panel(rt, pp, "Card", Place::anchored(0.5f, 0.5f, 760, 460),
                                     Color::rgb(245, 245, 240), 24);
        ui::text(rt, card, "Title", Place::anchored(0.5f, 1, 700, 70, 0, -60), "BEFORE YOU PLAY",
                 40, ink)
            ->bold = true;
        ui::text(rt, card, "Body", Place::anchored(0.5f, 0.55f, 660, 180),
                 "This game shows ads and collects game statistics. Read our terms and "
                 "privacy policy, then tap ACCEPT to continue.",
                 24, Color::rgb(60, 60, 60))
            ->best_fit = true;
        // Both handlers hold the raw Loading pointer, so that object has to outlive the buttons.
        // The buttons share a row: anchors 0.3 and 0.7 of the 760-wide card put them 304 apart,
        // which leaves 44 between two buttons 260 wide.
        ui::button(
            rt, card, "AcceptButton", Place::anchored(0.7f, 0, 260, 70, 0, 70), "ACCEPT", "accept",
            [loading] { loading->accept(); }, Color::rgb(90, 190, 90));
        ui::button(
            rt, card, "TermsButton", Place::anchored(0.3f, 0, 260, 70, 0, 70), "TERMS & PRIVACY",
            "terms", [loading] { loading->terms(); }, Color::rgb(200, 210, 230));
        loading->privacypanel = pp;
        bind_consent_analytics(rt, *loading);
    });
}

}  // namespace fl
