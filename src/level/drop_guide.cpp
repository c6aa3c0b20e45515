/*
 * On each late update finds the drop zone, decides whether the arrow is shown, and moves and turns
 * this object above the taxi. The zone is kept while it is active, so the tag search runs again
 * just when there is none to use.
 */
#include "level/drop_guide.hpp"

#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/route_guide.hpp"

namespace fl {

void DropGuide::late_update() {
    if (!arrow) return;
    LevelManager* lm = LevelManager::instance;
    GameManager* gm = GameManager::instance;
    GameObject* taxi = lm ? lm->player : nullptr;
    const bool driving = gm && gm->DRVCANVAS && gm->DRVCANVAS->active_in_hierarchy();
    if (!zone_ || !zone_->active_in_hierarchy())
        zone_ = driving ? runtime().find_with_tag("DROP") : nullptr;
    const bool show = taxi && driving && zone_;
    if (arrow->active_self() != show) arrow->set_active(show);
    if (!show) return;
    const Vec3 at = taxi->position() + Vec3{0, height, 0};
    // Along the streets when a route is known: the straight line crosses buildings.
    const RouteGuide* route = RouteGuide::instance;
    const bool along = route && route->active() && route->route().found();
    Vec3 to = (along ? route->ahead(12.0f) : zone_->position()) - at;
    // Dropping the height difference keeps the arrow level.
    to.y = 0;
    object().set_position(at);
    // Within half a metre the last rotation stays, since so short a vector gives no steady
    // direction.
    if (to.length() > 0.5f) object().set_rotation(Quat::look_rotation(to.normalized()));
}

}  // namespace fl
