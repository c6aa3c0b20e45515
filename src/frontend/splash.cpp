/*
 * Gates the first scene load behind stored consent. start goes straight to LoadingScene when
 * consent is on record; otherwise it shows the privacy panel and waits for LoadScene, which
 * records it and starts the same routine.
 */
#include "frontend/splash.hpp"

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/slider.hpp"
#include "frontend/missing_reference.hpp"
#include "state/pref_keys.hpp"

namespace fl {

namespace {
bool accepted(Runtime& rt) {
    // Any stored text other than the exact accepted value counts as no consent.
    return rt.prefs().get_string(std::string(keys::kGameStarter)) == keys::kGameStarterAccepted;
}
}  // namespace

void Splash::start() {
    if (!accepted(runtime())) {
        try {
            show(PrivacypolicyBg, "PrivacypolicyBg");
        } catch (const MissingReference& e) {
            runtime().log().error(std::string("Splash: ") + e.what());
        }
        // Returns even if the panel could not be shown, so nothing loads without consent.
        return;
    }
    start_routine(LoadingScene(SceneName));
}

void Splash::LoadScene() {
    // Stored before the load starts, so quitting during the splash keeps the consent.
    runtime().prefs().set_string(std::string(keys::kGameStarter),
                                 std::string(keys::kGameStarterAccepted));
    start_routine(LoadingScene(SceneName));
}

void Splash::GameQuit() {
    runtime().quit();
}

void Splash::PrivacyLink() {
    if (!privacy_url.empty()) runtime().app().open_url(privacy_url);
}

// The name is taken by value because the coroutine keeps running after its caller has returned.
Routine Splash::LoadingScene(std::string scen) {
    Runtime& rt = runtime();
    rt.set_time_scale(1);
    try {
        show(SplashBg, "SplashBg");
        hide(PrivacypolicyBg, "PrivacypolicyBg");
    } catch (const MissingReference& e) {
        rt.log().error(std::string("Splash: ") + e.what());
        co_return;
    }
    co_await wait_real_seconds(2);
    asyn = rt.scenes().load_async(scen);
    if (!asyn) co_return;  // not in the build: the scene manager has said so
    // Holds the loaded scene back so that the bar can reach its end before the switch.
    asyn->allow_scene_activation = false;
    while (!asyn->is_done()) {
        if (slider) slider->set_value(asyn->progress());
        // A held-back load stops at exactly this value.
        if (asyn->progress() == 0.9f) {
            if (slider) slider->set_value(1);
            asyn->allow_scene_activation = true;
        }
        // Gives the frame back between polls; without it the loop would block the game.
        co_await next_frame();
    }
}

}  // namespace fl
