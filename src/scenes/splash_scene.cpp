/*
 * Queues two build steps for the opening scene. The first makes the save, analytics and ads
 * objects, the GDPR object, the camera and the Splash; the second lays out the canvas and gives
 * the Splash its two backgrounds and its slider. A shared pointer slot carries the Splash from the
 * first step to the second, so they must run in that order. Both backgrounds are built switched
 * off, and nothing here shows either one.
 */
#include "scenes/splash_scene.hpp"

#include <memory>

#include "ads/gdpr_script.hpp"
#include "engine/camera.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "frontend/links.hpp"
#include "frontend/splash.hpp"
#include "scenes/ad_placement.hpp"
#include "scenes/analytics_bindings.hpp"
#include "scenes/save_manager_object.hpp"
#include "scenes/ui_builder.hpp"

namespace fl {

namespace {

const Color kTaxiYellow = Color::rgb(255, 193, 37);
const Color kNight = Color::rgb(24, 28, 40);
const Color kCard = Color::rgb(245, 245, 240);
const Color kInk = Color::rgb(30, 30, 30);

// Returns the full-screen background rather than the card: the card and its buttons are below it,
// so one switch shows or hides the lot. The button lambdas copy the raw pointer, so `splash` must
// be set by now and outlive the buttons.
GameObject* build_privacy_panel(Runtime& rt, GameObject* canvas, Splash* splash) {
    GameObject* bg = ui::panel(rt, canvas, "PrivacypolicyBg", Place::fill(), kNight, 0);
    bg->set_active(false);
    GameObject* card = ui::panel(rt, bg, "Card", Place::anchored(0.5f, 0.5f, 760, 500), kCard, 24);
    ui::text(rt, card, "Title", Place::anchored(0.5f, 1, 700, 70, 0, -60), "PRIVACY POLICY", 40,
             kInk)
        ->bold = true;
    ui::text(rt, card, "Body", Place::anchored(0.5f, 0.55f, 660, 200),
             "We care about your privacy. This game is free and shows ads. By tapping ACCEPT "
             "you agree to our privacy policy and to the use of your data for ads and game "
             "statistics.",
             24, Color::rgb(60, 60, 60))
        ->best_fit = true;
    // On the 760-wide card, 0.72 puts this button's centre at 547, so it spans 427 to 667. QUIT at
    // 0.28 mirrors it, from 93 to 333.
    ui::button(
        rt, card, "AcceptButton", Place::anchored(0.72f, 0, 240, 70, 0, 70), "ACCEPT", "LoadScene",
        [splash] { splash->LoadScene(); }, Color::rgb(90, 190, 90));
    ui::button(
        rt, card, "QuitButton", Place::anchored(0.28f, 0, 240, 70, 0, 70), "QUIT", "GameQuit",
        [splash] { splash->GameQuit(); }, Color::rgb(220, 90, 80));
    ui::button(
        rt, card, "PrivacyLinkButton", Place::anchored(0.5f, 0, 300, 44, 0, 150), "READ THE POLICY",
        "PrivacyLink", [splash] { splash->PrivacyLink(); }, Color::rgb(200, 210, 230));
    return bg;
}

// Hands the slider back through `bar`, as the return value is already taken by the background.
GameObject* build_splash_picture(Runtime& rt, GameObject* canvas, Slider*& bar) {
    GameObject* bg = ui::panel(rt, canvas, "SplashBg", Place::fill(), kTaxiYellow, 0);
    bg->set_active(false);
    ui::image(rt, bg, "Stripe", Place::anchored(0.5f, 0.62f, 1400, 150), kInk);
    // The car and the title share the background's yellow, so they show up only against the dark
    // stripe.
    ui::image(rt, bg, "Car", Place::anchored(0.5f, 0.62f, 130, 130, -380, 0), kTaxiYellow, "car");
    ui::text(rt, bg, "Title", Place::anchored(0.5f, 0.62f, 640, 130), "FARELINE", 96, kTaxiYellow)
        ->bold = true;
    ui::text(rt, bg, "Tagline", Place::anchored(0.5f, 0.42f, 800, 50),
             "PICK THEM UP. DROP THEM OFF.", 30, kInk);
    ui::text(rt, bg, "Loading", Place::anchored(0.5f, 0, 400, 40, 0, 130), "LOADING...", 26, kInk);
    bar = ui::slider(rt, bg, "slider", Place::anchored(0.5f, 0, 700, 26, 0, 90),
                     Color::rgb(40, 160, 70));
    // The bar shows progress, so the player must not be able to drag it.
    bar->interactable = false;
    return bg;
}

}  // namespace

void build_splash_scene(SceneBuild& b) {
    Runtime& rt = b.runtime;
    // The behaviour first, so the buttons can be bound to it as they are made.
    auto splash = std::make_shared<Splash*>(nullptr);
    // The slot is captured by value, which keeps it alive if the steps run after this function
    // returns.
    b.step([&rt, splash] {
        make_save_manager(rt);
        make_analytics_service(rt);
        make_ads_manager(rt);
        rt.create("GDPR")->add<GDPRScript>();
        GameObject* cam = rt.create("Main Camera");
        cam->add<Camera>()->background = kNight;
        GameObject* o = rt.create("Splash");
        *splash = o->add<Splash>();
        (*splash)->SceneName = "mainmenu";
        (*splash)->privacy_url = Links::build(rt.log()).privacy_policy;
    });
    b.step([&rt, splash] {
        GameObject* canvas = ui::canvas(rt, "Canvas");
        fit_canvas(canvas);
        // Read inside the step, since the slot is still null when the step is queued.
        Splash* s = *splash;
        s->PrivacypolicyBg = build_privacy_panel(rt, canvas, s);
        s->SplashBg = build_splash_picture(rt, canvas, s->slider);
        bind_splash_analytics(rt, *s);
    });
}

}  // namespace fl
