/*
 * Keeps the gameplay scene's settings, panels, payments and level changes together. awake()
 * publishes the static instance that other level scripts read, and start() then brings the scene
 * in line with the stored preferences. Button handlers switch panels and store choices; next() and
 * restart() start a routine that loads a scene after a delay. The stored level number carries
 * progress over a scene load: advance_level() raises it first, and the LevelManager of the loaded
 * scene reads it.
 */
#include "level/game_manager.hpp"

#include <string>
#include <utility>

#include "ads/ads_manager.hpp"
#include "engine/audio_source.hpp"
#include "engine/camera.hpp"
#include "engine/canvas.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/text.hpp"
#include "level/scene_ops.hpp"
#include "state/pref_keys.hpp"
#include "state/stored_sum.hpp"
#include "vehicle/driving_controls.hpp"

namespace fl {

GameManager* GameManager::instance = nullptr;

namespace {

// The preference keys are built as strings once here, instead of on each call.
const std::string kTotalCash(keys::kTotalCash);
const std::string kLevelNumber(keys::kLevelNumber);
const std::string kLevelPlayed(keys::kLevelPlayed);
const std::string kSound(keys::kSound);
const std::string kMyControl(keys::kMyControl);

// A label that is not wired is logged and skipped, so the handler that called this carries on with
// its other steps.
void set_text(Text* t, std::string s, std::string_view what) {
    if (!t) {
        scene_ops::error(std::string("missing text ") + std::string(what));
        return;
    }
    t->text = std::move(s);
}

void show_rewarded_ad() {
    // Without an ads manager the request does nothing.
    if (AdsManager::Instance) AdsManager::Instance->ShowRewardedVideoAd();
}

}  // namespace

// Searches a table of member pointers for an exact, case-sensitive match. An unknown name gives
// null, just as a known field that is not wired does. A new field must be added to the table
// before scripts can reach it by name.
GameObject* GameManager::ref(std::string_view field) const {
    static const std::pair<std::string_view, GameObject * GameManager::*> kFields[] = {
        {"completepanel", &GameManager::completepanel},
        {"Victorypanel", &GameManager::Victorypanel},
        {"bgsound", &GameManager::bgsound},
        {"muscon", &GameManager::muscon},
        {"muscioff", &GameManager::muscioff},
        {"terminamusc", &GameManager::terminamusc},
        {"drvcanvas1", &GameManager::drvcanvas1},
        {"DRVCANVAS", &GameManager::DRVCANVAS},
        {"fxcam", &GameManager::fxcam},
        {"pauseMenu", &GameManager::pauseMenu},
        {"doorcam", &GameManager::doorcam},
        {"terminacam", &GameManager::terminacam},
        {"drvcam", &GameManager::drvcam},
        {"ROADBUS", &GameManager::ROADBUS},
        {"terminalbus", &GameManager::terminalbus},
        {"loadingPanel", &GameManager::loadingPanel},
        {"settingpanel", &GameManager::settingpanel},
        {"instructionpanel", &GameManager::instructionpanel},
        {"reward2x", &GameManager::reward2x},
    };
    for (const auto& [name, member] : kFields)
        if (name == field) return this->*member;
    return nullptr;
}

void GameManager::awake() {
    instance = this;
    scene_ops::set_log(&runtime().log());
}

void GameManager::on_destroy() {
    // Clears the pointer just when it is still this object's, so an old manager destroyed after a
    // new one has woken does not wipe out the new one.
    if (instance == this) instance = nullptr;
}

void GameManager::start() {
    auto& rt = runtime();
    rt.set_time_scale(1);
    set_text(EANTTEXT, std::to_string(rt.prefs().get_int(kTotalCash)), "EANTTEXT");

    // 0 means music on and 1 means music off, as musicon() and musicoff() store them; another
    // value leaves volume and icons alone. Of the two icons, muscon is the one shown while the
    // music is silent.
    const int sound = rt.prefs().get_int(kSound);
    if (sound == 0) {
        set_music_volume(1);
        scene_ops::set_active(muscon, false, "muscon");
        scene_ops::set_active(muscioff, true, "muscioff");
    } else if (sound == 1) {
        set_music_volume(0);
        scene_ops::set_active(muscon, true, "muscon");
        scene_ops::set_active(muscioff, false, "muscioff");
    }

    // The numbers must match those stored by steering(), Touch() and gyro().
    switch (rt.prefs().get_int(kMyControl)) {
        case 0:
            DrivingControls::select(ControlSchemeKind::SteeringWheel);
            break;
        case 1:
            DrivingControls::select(ControlSchemeKind::TouchButtons);
            break;
        case 2:
            DrivingControls::select(ControlSchemeKind::Tilt);
            break;
        default:
            break;  // the package keeps the scheme it has
    }
}

void GameManager::set_music_volume(float v) {
    AudioSource* a = bgsound ? bgsound->get<AudioSource>() : nullptr;
    if (!a) {
        scene_ops::error("no music source on bgsound");
        return;
    }
    a->volume = v;
}

void GameManager::OK() {
    scene_ops::set_active(DRVCANVAS, true, "DRVCANVAS");
}

void GameManager::steering() {
    runtime().prefs().set_int(kMyControl, 0);
    DrivingControls::select(ControlSchemeKind::SteeringWheel);
}

void GameManager::Touch() {
    runtime().prefs().set_int(kMyControl, 1);
    DrivingControls::select(ControlSchemeKind::TouchButtons);
}

void GameManager::gyro() {
    runtime().prefs().set_int(kMyControl, 2);
    DrivingControls::select(ControlSchemeKind::Tilt);
}

// Meant to run once per finished level, since each call adds kLevelReward to the stored cash. It
// also swaps the driving camera for fxcam and moves the canvas to camera space.
void GameManager::complete() {
    auto& prefs = runtime().prefs();
    scene_ops::set_active(completepanel, true, "completepanel");

    const int total = add_to_stored(prefs, kTotalCash, kLevelReward);
    set_text(totalCoins, std::to_string(total), "totalCoins");

    if (Canvas* c = drvcanvas1 ? drvcanvas1->get<Canvas>() : nullptr)
        c->render_mode = CanvasRenderMode::ScreenSpaceCamera;
    else
        scene_ops::error("no canvas on drvcanvas1");
    scene_ops::camera_enabled(drvcam, false, "drvcam");
    scene_ops::set_active(fxcam, true, "fxcam");

    const int level = prefs.get_int(kLevelNumber);
    earnedCoins = 0;
    // Must be set before the routine starts, because its loop tests this flag.
    countingCoins = true;
    // The highest level played does not go down: finishing level 3 again after level 7 leaves 7
    // stored.
    if (prefs.get_int(kLevelPlayed) < level) prefs.set_int(kLevelPlayed, level);
    start_routine(UpdateCoinCounter());
}

// The loop body runs once. It shows the first coin step, hides the first child of the completion
// panel after 3 seconds, and clears the flag after another 5.5, so the routine ends 8.5 seconds
// after it began.
Routine GameManager::UpdateCoinCounter() {
    while (countingCoins) {
        earnedCoins += kCoinStep;
        set_text(coinCounterText, " " + std::to_string(earnedCoins), "coinCounterText");
        co_await wait_seconds(3);
        scene_ops::set_active(scene_ops::child(completepanel, 0, "completepanel"), false,
                              "child 0 of completepanel");
        co_await wait_seconds(5.5);
        countingCoins = false;
    }
}

void GameManager::next() {
    scene_ops::set_active(loadingPanel, true, "loadingPanel");
    scene_ops::set_active(completepanel, false, "completepanel");
    start_routine(loadinggg());
}

Routine GameManager::loadinggg() {
    co_await wait_seconds(kLoadingDelay);
    advance_level(true);
}

// Stores the next number and then picks the scene. Going from 9 to 10 reloads the active scene,
// which sets itself up as level 10; going from 10 to 11 passes kLastLevel and loads the menu. A
// result below 2 also leads to the menu.
void GameManager::advance_level(bool log_level) {
    auto& rt = runtime();
    rt.prefs().set_int(kLevelNumber, rt.prefs().get_int(kLevelNumber) + 1);
    const int n = rt.prefs().get_int(kLevelNumber);
    if (log_level) rt.log().info("level " + std::to_string(n));
    if (n < 2 || n > kLastLevel)
        rt.scenes().load("mainmenu");
    else
        rt.scenes().load(rt.scenes().active_index());
}

void GameManager::skiplevel() {
    request_rewarded_ad();
}

void GameManager::DoubleReward() {
    request_rewarded_ad();
}

// Asks for the ad and changes nothing else. The skip itself is done by Levelskiped(), and the
// extra reward is paid by watchvidoadd().
void GameManager::request_rewarded_ad() {
    show_rewarded_ad();
}

// Moves on at once, without the loading delay of next() and without paying a reward.
void GameManager::Levelskiped() {
    advance_level(false);
}

void GameManager::pause() {
    runtime().set_time_scale(0);
    scene_ops::set_active(pauseMenu, true, "pauseMenu");
}

void GameManager::resume() {
    runtime().set_time_scale(1);
    scene_ops::set_active(pauseMenu, false, "pauseMenu");
}

void GameManager::restart() {
    // The level being thrown away must not play on under the loading panel (a drop-off
    // there would still pay), so it stays frozen and the delay runs in real time; the
    // reloaded level sets the clock going again on its first frame.
    runtime().set_time_scale(0);
    scene_ops::set_active(pauseMenu, false, "pauseMenu");
    scene_ops::set_active(loadingPanel, true, "loadingPanel");
    start_routine(loaddd());
}

Routine GameManager::loaddd() {
    // A wait in game time would not end here, because restart() has set the time scale to 0.
    co_await wait_real_seconds(kLoadingDelay);
    runtime().scenes().load(runtime().scenes().active_index());
}

void GameManager::home() {
    runtime().scenes().load("mainmenu");
    scene_ops::set_active(loadingPanel, true, "loadingPanel");
}

void GameManager::settting() {
    scene_ops::set_active(settingpanel, true, "settingpanel");
}

void GameManager::settingback() {
    scene_ops::set_active(settingpanel, false, "settingpanel");
}

// Stores the choice as well as applying it, so that start() restores it when a level is next
// loaded.
void GameManager::musicoff() {
    runtime().prefs().set_int(kSound, 1);
    set_music_volume(0);
    scene_ops::set_active(muscon, true, "muscon");
    scene_ops::set_active(muscioff, false, "muscioff");
}

void GameManager::musicon() {
    runtime().prefs().set_int(kSound, 0);
    scene_ops::set_active(muscon, false, "muscon");
    scene_ops::set_active(muscioff, true, "muscioff");
    set_music_volume(1);
}

// Pays kDoubleReward on top of what complete() has paid: stored cash of 200 becomes 700 on
// completion and 1200 here. The offer is then hidden.
void GameManager::watchvidoadd() {
    const int total = add_to_stored(runtime().prefs(), kTotalCash, kDoubleReward);
    set_text(totalCoins, std::to_string(total), "totalCoins");
    scene_ops::set_active(reward2x, false, "reward2x");
}

}  // namespace fl
