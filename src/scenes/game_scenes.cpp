#include "scenes/game_scenes.hpp"

#include <memory>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"

#if __has_include("scenes/splash_scene.hpp")
#include "scenes/splash_scene.hpp"
#define FARELINE_HAS_SPLASH 1
#endif
#if __has_include("scenes/mainmenu_scene.hpp")
#include "scenes/mainmenu_scene.hpp"
#define FARELINE_HAS_MAINMENU 1
#endif
#if __has_include("scenes/gameplay_scene.hpp")
#include "scenes/gameplay_scene.hpp"
#define FARELINE_HAS_GAMEPLAY 1
#endif
#if __has_include("scenes/consent_scene.hpp")
#include "scenes/consent_scene.hpp"
#define FARELINE_HAS_CONSENT 1
#endif
#include "scenes/ad_lab_scene.hpp"
#if __has_include("scenes/level_autoplay.hpp")
#include "scenes/level_autoplay.hpp"
#define FARELINE_HAS_LEVEL_BOT 1
#endif
#include "scenes/showroom_autoplay.hpp"
#include "scenes/showroom_scene.hpp"
#if __has_include("scenes/menu_autoplay.hpp")
#include "scenes/menu_autoplay.hpp"
#define FARELINE_HAS_MENU_BOT 1
#endif

namespace fl {

namespace {
// Stand-in while a scene of the build is still being authored: an empty scene of that name.
[[maybe_unused]] SceneBuilder empty_scene(const char* root) {
    return [root](SceneBuild& b) { b.step([&rt = b.runtime, root] { rt.create(root); }); };
}

struct AutoplayRun {
    int exit_code = 1;
    bool levels_only = false;
    std::shared_ptr<ShowroomAutoplay> showroom;
#ifdef FARELINE_HAS_LEVEL_BOT
    std::shared_ptr<LevelAutoplay> level;
#endif
#ifdef FARELINE_HAS_MENU_BOT
    std::shared_ptr<MenuAutoplay> menu;
#endif
};
std::shared_ptr<AutoplayRun> g_autoplay;
}  // namespace

void register_game_scenes(SceneManager& scenes) {
#ifdef FARELINE_HAS_SPLASH
    scenes.register_scene("Splash", build_splash_scene);
#else
    scenes.register_scene("Splash", empty_scene("Splash"));
#endif
#ifdef FARELINE_HAS_MAINMENU
    scenes.register_scene("mainmenu", build_mainmenu_scene);
#else
    scenes.register_scene("mainmenu", empty_scene("mainmenu"));
#endif
#ifdef FARELINE_HAS_GAMEPLAY
    scenes.register_scene("Gameplay", build_gameplay_scene);
#endif
#ifdef FARELINE_HAS_CONSENT
    scenes.register_scene("Consent", build_consent_scene);
#endif
    scenes.register_scene("AdLab", build_ad_lab_scene);
    scenes.register_scene(kShowroomScene, build_showroom_scene);
}

bool install_autoplay(Runtime& rt) {
    // Each bot knows its own scenes; on any other it would wait for nothing.
    if (rt.scenes().load_pending()) {
        const std::string& start = rt.scenes().name_of(rt.scenes().pending_index());
        static const char* const kWithBot[] = {"Splash", "Consent", "mainmenu", "Gameplay",
                                               kShowroomScene};
        bool known = false;
        for (const char* n : kWithBot) known = known || start == n;
        if (!known) return false;
    }
    auto run = std::make_shared<AutoplayRun>();
    g_autoplay = run;
    // A run that starts in the gameplay scene plays the levels and stops at the menu; a run
    // from the start plays the whole story through the menus.
    bool from_gameplay = rt.scenes().load_pending() && rt.scenes().index_of("Gameplay") >= 0 &&
                         rt.scenes().pending_index() == rt.scenes().index_of("Gameplay");
    run->levels_only = from_gameplay;
#ifdef FARELINE_HAS_LEVEL_BOT
    run->level = std::make_shared<LevelAutoplay>(rt, from_gameplay);
#endif
#ifdef FARELINE_HAS_MENU_BOT
    if (!from_gameplay) run->menu = std::make_shared<MenuAutoplay>(rt);
#endif
    // A run from the showroom ends with the first level played with the taxi it bought.
    if (rt.scenes().load_pending() &&
        rt.scenes().pending_index() == rt.scenes().index_of(kShowroomScene))
        run->showroom = std::make_shared<ShowroomAutoplay>(rt);
    rt.add_frame_hook([&rt, w = std::weak_ptr<AutoplayRun>(run)] {
        auto r = w.lock();
        if (!r) return;
        bool done = false, failed = false;
        if (r->showroom) {
            // Ahead of the level bot, so the run ends on the completion panel it reached.
            r->showroom->tick();
            if (r->showroom->failed() || r->showroom->finished()) {
                r->exit_code = r->showroom->failed() ? 1 : 0;
                rt.quit();
                return;
            }
        }
#ifdef FARELINE_HAS_LEVEL_BOT
        if (r->level) {
            r->level->tick();
            failed = failed || r->level->failed();
            if (r->level->finished() && r->levels_only) done = true;
        }
#endif
#ifdef FARELINE_HAS_MENU_BOT
        if (r->menu) {
            r->menu->tick();
            failed = failed || r->menu->failed();
            done = done || r->menu->finished();
        }
#endif
        if (failed) {
            r->exit_code = 1;
            rt.quit();
        } else if (done) {
            r->exit_code = 0;
            rt.quit();
        }
    });
#if !defined(FARELINE_HAS_LEVEL_BOT) && !defined(FARELINE_HAS_MENU_BOT)
    rt.log().error("autoplay: this build has no bot");
    rt.quit();
#endif
    return true;
}

int autoplay_exit_code(Runtime&) {
    return g_autoplay ? g_autoplay->exit_code : 0;
}

}  // namespace fl
