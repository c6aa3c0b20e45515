/*
 * At start, gives a female figure the GameManager's first female material on levels 2 and 5; other
 * figures keep what they have. The static level number must already be stored by LevelManager.
 */
#include "level/dress_update.hpp"

#include "engine/game_object.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/scene_ops.hpp"

namespace fl {

void DressUpdate::start() {
    scene_ops::set_log(&runtime().log());
    rend = object().get<MeshRenderer>();
    if (gender != GenderType::female) return;
    if (!rend) {
        scene_ops::error("no renderer on figure " + object().name);
        return;
    }
    mats = rend->materials;
    const int level = LevelManager::levelNumber;
    if (level == 2 || level == 5) {
        GameManager* gm = GameManager::instance;
        if (!gm || gm->femaleMaterials.empty() || !gm->femaleMaterials[0]) {
            scene_ops::error("no female dress material for " + object().name);
        } else {
            // A renderer without materials gains a first slot; otherwise slot 0 is replaced and
            // the other slots stay as they were.
            if (mats.empty())
                mats.push_back(gm->femaleMaterials[0]);
            else
                mats[0] = gm->femaleMaterials[0];
            rend->materials = mats;
        }
    }
    mats = rend->materials;
}

}  // namespace fl
