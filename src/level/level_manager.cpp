/*
 * Sets up the chosen level at start: picks the taxi by the catalogue's current vehicle, checks the
 * stored level number, places the taxi and switches on the level's objects and the roof board. The
 * GameManager must have woken before this, as the vehicle index comes from its catalogue. Without
 * a usable taxi the level is still set up, while a level number without table entries ends the
 * setup and loads the menu.
 */
#include "level/level_manager.hpp"

#include <string>
#include <utility>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/text.hpp"
#include "level/game_manager.hpp"
#include "level/scene_ops.hpp"
#include "state/pref_keys.hpp"

namespace fl {

LevelManager* LevelManager::instance = nullptr;
int LevelManager::levelNumber = 0;
int LevelManager::currentcar = 0;

// Looks up an exact field name in the table. The level, start point and taxi lists are not in it,
// nor are the fields marked as unused, so asking for "bus" gives null like an unknown name.
GameObject* LevelManager::ref(std::string_view field) const {
    static const std::pair<std::string_view, GameObject * LevelManager::*> kFields[] = {
        {"player", &LevelManager::player},
        {"mareezcam", &LevelManager::mareezcam},
        {"level8endcam", &LevelManager::level8endcam},
        {"bankgirl", &LevelManager::bankgirl},
        {"banker", &LevelManager::banker},
        {"doctor", &LevelManager::doctor},
        {"poepl3", &LevelManager::poepl3},
        {"pepl1", &LevelManager::pepl1},
        {"stoppoint5", &LevelManager::stoppoint5},
        {"vipman", &LevelManager::vipman},
        {"labou8", &LevelManager::labou8},
        {"PLANE", &LevelManager::PLANE},
        {"hotelcam1", &LevelManager::hotelcam1},
        {"hotelcam2", &LevelManager::hotelcam2},
        {"hotelitem", &LevelManager::hotelitem},
        {"manpassnger1", &LevelManager::manpassnger1},
        {"carsitem", &LevelManager::carsitem},
        {"passngser3", &LevelManager::passngser3},
        {"CAMFISH4", &LevelManager::CAMFISH4},
        {"student5", &LevelManager::student5},
        {"camf5nsh", &LevelManager::camf5nsh},
        {"cam4", &LevelManager::cam4},
        {"langra", &LevelManager::langra},
        {"langracam", &LevelManager::langracam},
        {"GIRLENTERCAR", &LevelManager::GIRLENTERCAR},
        {"TARNCAM1", &LevelManager::TARNCAM1},
        {"TARNCAM2", &LevelManager::TARNCAM2},
        {"tarncam3", &LevelManager::tarncam3},
        {"tarncam4", &LevelManager::tarncam4},
        {"FEMEL1", &LevelManager::FEMEL1},
        {"fadepanel", &LevelManager::fadepanel},
        {"busdoor", &LevelManager::busdoor},
    };
    for (const auto& [name, member] : kFields)
        if (name == field) return this->*member;
    return nullptr;
}

void LevelManager::on_destroy() {
    if (instance == this) instance = nullptr;
}

void LevelManager::start() {
    auto& rt = runtime();
    scene_ops::set_log(&rt.log());
    // Set here and not in an awake(), so a script that runs earlier in the same frame may not find
    // it yet.
    instance = this;

    GameManager* gm = GameManager::instance;
    if (!gm || !gm->carData) {
        scene_ops::error("no level controller or vehicle catalogue; no taxi chosen");
    } else {
        const int v = gm->carData->currentVehicle;
        if (v < 0 || static_cast<std::size_t>(v) >= players.size() || !players[v]) {
            scene_ops::error("no taxi object for catalogue vehicle " + std::to_string(v));
        } else {
            player = players[static_cast<std::size_t>(v)];
            player->set_active(true);
        }
    }

    levelNumber = rt.prefs().get_int(std::string(keys::kLevelNumber));
    if (levelno) levelno->text = std::to_string(levelNumber);

    // Levels count from 1 and the tables from 0, so level 3 uses entry 2. For level 0 the cast
    // wraps to a huge index, but the test for at least 1 comes first and stops the check before a
    // table is read.
    const auto idx = static_cast<std::size_t>(levelNumber - 1);
    level_valid_ = levelNumber >= 1 && idx < levels.size() && idx < startPos.size() &&
                   levels[idx] && startPos[idx];
    if (!level_valid_) {
        // The menu only stores 1..10; anything else would index past the level tables.
        rt.log().error("level: stored level " + std::to_string(levelNumber) +
                       " is not in this scene; back to the menu");
        rt.scenes().load("mainmenu");
        return;
    }

    if (player) {
        // The taxi is moved before the level's objects come on, so whatever reacts to being
        // switched on finds it at the start point.
        player->set_position(startPos[idx]->position());
        player->set_rotation(startPos[idx]->rotation());
    }
    levels[idx]->set_active(true);

    for (int i = 0; i < 4; ++i) {
        // Board i is chosen when its stored value is -i: 0 for board 0, -1 for board 1, down to -3
        // for board 3. The loop goes on after a match, so several matches switch on several boards
        // and CurrentPlayer keeps the last. The boards must be the taxi's first four children, in
        // this order.
        if (rt.prefs().get_int(keys::sign_key(i)) != -i) continue;
        CurrentPlayer = i;
        scene_ops::set_active(scene_ops::child(player, i, "player"), true, "roof board child");
    }
}

}  // namespace fl
