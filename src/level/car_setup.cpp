/*
 * At start, dresses one taxi object from its catalogue entry: its roof boards are switched off,
 * the fitted one is switched on, and the rim texture and body paint are written into the taxi's
 * materials. The entry comes from the GameManager, so that instance and its carData must be set
 * before this runs. A missing board or rim is logged and the later steps still go ahead.
 */
#include "level/car_setup.hpp"

#include <string>

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "level/game_manager.hpp"
#include "level/scene_ops.hpp"

namespace fl {

void CarSetup::start() {
    scene_ops::set_log(&runtime().log());
    for (GameObject* b : thisCarBoards)
        if (b) b->set_active(false);

    GameManager* gm = GameManager::instance;
    if (!gm || !gm->carData || carNumber < 0 ||
        static_cast<std::size_t>(carNumber) >= gm->carData->cars.size()) {
        scene_ops::error("no catalogue entry for taxi " + std::to_string(carNumber));
        return;
    }
    const Car& c = gm->carData->cars[static_cast<std::size_t>(carNumber)];

    if (c.signId >= 0 && static_cast<std::size_t>(c.signId) < thisCarBoards.size())
        scene_ops::set_active(thisCarBoards[static_cast<std::size_t>(c.signId)], true,
                              "roof board");
    else
        scene_ops::error(c.name + " has no roof board " + std::to_string(c.signId));

    if (!thisCarRim)
        scene_ops::error(c.name + " has no rim material");
    else if (c.rimId < 0 || static_cast<std::size_t>(c.rimId) >= c.rims.size())
        scene_ops::error(c.name + " has no rim " + std::to_string(c.rimId));
    else
        thisCarRim->main_texture = c.rims[static_cast<std::size_t>(c.rimId)].rimTexture;

    // The level drives the taxi the garage painted: its fitted colour, or its decal.
    if (thisCarMat && c.colorId >= 0 && static_cast<std::size_t>(c.colorId) < c.colors.size()) {
        // Decal 0 counts as none, so the painted colour applies. Clearing the texture name then
        // keeps an earlier decal from staying on the material.
        const bool decal = c.decalId > 0 && static_cast<std::size_t>(c.decalId) < c.decals.size();
        thisCarMat->color =
            decal ? Color::white() : c.colors[static_cast<std::size_t>(c.colorId)].color;
        thisCarMat->main_texture =
            decal ? c.decals[static_cast<std::size_t>(c.decalId)].texture : std::string();
    }
}

}  // namespace fl
