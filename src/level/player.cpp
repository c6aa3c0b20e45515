/*
 * Runs a level's fare from set-up to completion. start() shows the text and performs the start
 * actions, then launches the pick-up routine; entering a "DROP" trigger later launches the
 * drop-off routine, which ends by calling GameManager::complete(). The two routines share no
 * member state, and both look their rows up by LevelManager::levelNumber when they run.
 */
#include "level/player.hpp"

#include <string>

#include "engine/collider.hpp"
#include "engine/game_object.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/mission_table.hpp"
#include "level/pickup_script.hpp"
#include "level/scene_ops.hpp"

namespace fl {

void Player::start() {
    // Set first so that errors from the steps below have a log to go to.
    scene_ops::set_log(&runtime().log());
    const int level = LevelManager::levelNumber;
    GameManager* gm = GameManager::instance;
    if (auto text = missions::text(level)) {
        if (gm && gm->instruction)
            gm->instruction->text = std::string(*text);
        else
            scene_ops::error("missing mission text field instruction");
    }
    if (const ActionList* start_actions = missions::start_actions(level)) perform(*start_actions);
    start_routine(tarncam());
}

Routine Player::tarncam() {
    const PickupScript* script = pickups::script(LevelManager::levelNumber);
    if (!script) co_return;
    for (const ScriptRow& row : *script) {
        perform(row.actions);
        // Tested after perform(), so the actions of a kEnd row still happen.
        if (row.wait < 0) co_return;
        co_await wait_seconds(row.wait);
    }
}

void Player::on_trigger_enter(Collider& other) {
    reach_drop_zone(other.object());
}

void Player::reach_drop_zone(GameObject& zone) {
    if (zone.tag != "DROP") return;
    // SceneFastForward takes the zone going inactive as the start of the closing scene.
    zone.set_active(false);
    GameManager* gm = GameManager::instance;
    scene_ops::set_active(gm ? gm->DRVCANVAS : nullptr, false, "DRVCANVAS");
    start_routine(levelfinsh());
}

Routine Player::levelfinsh() {
    const DropOffRow* row = missions::drop_off(LevelManager::levelNumber);
    // No row means the routine ends here, before the taxi is stopped or the level completed.
    if (!row) co_return;
    perform(row->switches);
    if (auto* body = object().get<RigidBody>())
        body->set_kinematic(true);
    else
        scene_ops::error("no rigid body on the player taxi");
    perform(row->after_stop);
    co_await wait_seconds(row->tableau);

    GameManager* gm = GameManager::instance;
    scene_ops::set_active(gm ? gm->Victorypanel : nullptr, true, "Victorypanel");
    co_await wait_seconds(missions::kVictorySeconds);
    // Read again, as the manager may have changed or gone during the wait.
    gm = GameManager::instance;
    scene_ops::set_active(gm ? gm->Victorypanel : nullptr, false, "Victorypanel");
    if (gm)
        gm->complete();
    else
        scene_ops::error("no level controller to complete the level");
}

}  // namespace fl
