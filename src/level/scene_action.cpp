/*
 * Turns the level tables' actions into calls on scene objects. perform() resolves the target to a
 * game object, then switches on the kind and either acts on the object directly or hands over to
 * scene_ops with a readable name for error lines. A target that can't be resolved is reported and
 * skipped, so the rest of a list still runs.
 */
#include "level/scene_action.hpp"

#include <string>

#include "engine/game_object.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/scene_ops.hpp"
#include "roads/path_follower.hpp"

namespace fl {

namespace {

// child(9) reads as "child 9 of player", and ref("ROADBUS") as just the field name.
std::string describe(const ActionTarget& t) {
    std::string base = t.field.empty() ? std::string("player") : std::string(t.field);
    if (t.child >= 0) return "child " + std::to_string(t.child) + " of " + base;
    return base;
}

}  // namespace

GameObject* resolve(const ActionTarget& t) {
    LevelManager* lm = LevelManager::instance;
    GameManager* gm = GameManager::instance;
    GameObject* base = nullptr;
    if (t.field.empty() || t.field == "player") {
        base = lm ? lm->player : nullptr;
    } else {
        // The level set-up is asked first, so a name both managers know resolves to its object
        // there; the level controller is only the fallback.
        if (lm) base = lm->ref(t.field);
        if (!base && gm) base = gm->ref(t.field);
    }
    if (!base) {
        scene_ops::error("missing scene object " + describe(t));
        return nullptr;
    }
    if (t.child < 0) return base;
    // The base alone is described, with child set to -1, because the index is passed separately.
    return scene_ops::child(base, t.child, describe({t.field, -1}));
}

void perform(const SceneAction& a) {
    GameObject* o = resolve(a.target);
    if (!o) return;
    const std::string what = describe(a.target);
    GameManager* gm = GameManager::instance;
    switch (a.kind) {
        case ActionKind::Activate:
            o->set_active(true);
            break;
        case ActionKind::Deactivate:
            o->set_active(false);
            break;
        case ActionKind::PlayClip:
            scene_ops::play_clip(o, a.name, what);
            break;
        case ActionKind::StartState:
            scene_ops::play_state(o, a.name, what);
            break;
        case ActionKind::EnableAnimator:
            scene_ops::enable_animator(o, what);
            break;
        case ActionKind::EnablePathFollower: {
            if (auto* f = o->get<PathFollower>())
                f->set_enabled(true);
            else
                scene_ops::error("no path follower on " + what);
            break;
        }
        case ActionKind::CameraOn:
            scene_ops::camera_enabled(o, true, what);
            break;
        case ActionKind::CameraOff:
            scene_ops::camera_enabled(o, false, what);
            break;
        case ActionKind::DressFemale:
        case ActionKind::DressMale: {
            // The material lists are members of the level controller, so the check sits here and
            // the other kinds don't depend on it once their target is resolved.
            if (!gm) {
                scene_ops::error("no level controller to dress " + what);
                break;
            }
            const auto& list =
                a.kind == ActionKind::DressFemale ? gm->femaleMaterials : gm->maleMaterils;
            scene_ops::dress(o, list, a.material, what);
            break;
        }
    }
}

void perform(const ActionList& actions) {
    for (const auto& a : actions) perform(a);
}

}  // namespace fl
