#include "scenes/game_scenes.hpp"

#include <memory>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "scenes/ad_autoplay.hpp"
#include "scenes/level_autoplay.hpp"
#include "scenes/menu_autoplay.hpp"
#include "scenes/scene_files.hpp"
#include "scenes/showroom_autoplay.hpp"
#include "scenes/showroom_scene.hpp"

namespace fl {

namespace {

struct AutoplayRun {
    int exit_code = 1;
    bool levels_only = false;
    std::shared_ptr<AdAutoplay> ads;
    std::shared_ptr<ShowroomAutoplay> showroom;
    std::shared_ptr<LevelAutoplay> level;
    std::shared_ptr<MenuAutoplay> menu;
};
std::shared_ptr<AutoplayRun> g_autoplay;
}  // namespace

void register_game_scenes(SceneManager& scenes) {
    // A scene file in the assets takes the place of the scene's code (a modded scene).
    auto add = [&scenes](const std::string& name, SceneBuilder code) {
        scenes.register_scene(name, SceneFiles::prefer_file(name, std::move(code)));
    };
    add("Splash", nullptr);
    add("mainmenu", nullptr);
    add("Gameplay", nullptr);
    add("Consent", nullptr);
    add("AdLab", nullptr);
    add(kShowroomScene, nullptr);
}

bool install_autoplay(Runtime& rt, bool watch_ads, bool guided) {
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
    run->ads = std::make_shared<AdAutoplay>(rt, watch_ads);
    run->level = std::make_shared<LevelAutoplay>(rt, from_gameplay, run->ads, guided);
    if (!from_gameplay) run->menu = std::make_shared<MenuAutoplay>(rt, run->ads);
    // A run from the showroom ends with the first level played with the taxi it bought.
    if (rt.scenes().load_pending() &&
        rt.scenes().pending_index() == rt.scenes().index_of(kShowroomScene))
        run->showroom = std::make_shared<ShowroomAutoplay>(rt);
    rt.add_frame_hook([&rt, w = std::weak_ptr<AutoplayRun>(run)] {
        auto r = w.lock();
        if (!r) return;
        bool done = false, failed = false;
        r->ads->tick();
        if (r->showroom) {
            // Ahead of the level bot, so the run ends on the completion panel it reached.
            r->showroom->tick();
            if (r->showroom->failed() || r->showroom->finished()) {
                r->exit_code = r->showroom->failed() ? 1 : 0;
                rt.quit();
                return;
            }
        }
        if (r->level) {
            r->level->tick();
            failed = failed || r->level->failed();
            if (r->level->finished() && r->levels_only) done = true;
        }
        if (r->menu) {
            r->menu->tick();
            failed = failed || r->menu->failed();
            done = done || r->menu->finished();
        }
        if (failed) {
            r->exit_code = 1;
            rt.quit();
        } else if (done) {
            r->exit_code = 0;
            rt.quit();
        }
    });
    return true;
}

int autoplay_exit_code(Runtime&) {
    return g_autoplay ? g_autoplay->exit_code : 0;
}

}  // namespace fl
