/*
 * Offers a button that speeds up a level's opening and closing scenes while it is held, but only
 * for scenes already recorded as seen. late_update() first moves the phase on from what is visible
 * in the scene, from Waiting through Opening, Driving and Closing to Done, and then applies the
 * button. begin() reads the seen flag and finish() writes it, so a first viewing runs without the
 * offer.
 */
#include "level/scene_fast_forward.hpp"

#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/runtime.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"

namespace fl {

namespace {

bool shown(const GameObject* o) {
    return o != nullptr && o->active_in_hierarchy();
}

}  // namespace

// Level 3 gives "SceneSeen3Open" and "SceneSeen3Close". These are saved preference keys, so
// changing the format forgets earlier viewings.
std::string SceneFastForward::seen_key(int level, bool closing) {
    return "SceneSeen" + std::to_string(level) + (closing ? "Close" : "Open");
}

void SceneFastForward::begin(Phase p, bool closing) {
    phase_ = p;
    offered_ = runtime().prefs().get_int(seen_key(level_, closing)) != 0;
}

void SceneFastForward::finish(bool closing) {
    release();
    offered_ = false;
    const std::string key = seen_key(level_, closing);
    if (remember_viewings && runtime().prefs().get_int(key) == 0) runtime().prefs().set_int(key, 1);
}

void SceneFastForward::awake() {
    if (remember_only_with_window && runtime().headless()) remember_viewings = false;
}

void SceneFastForward::release() {
    // Only our own 6 goes back to 1: a pause (0) or anything else set meanwhile stays.
    if (hurrying_ && runtime().time().time_scale == kScale) runtime().set_time_scale(1);
    hurrying_ = false;
}

// late_update() may no longer run once this is disabled, so the raised scale must be given back
// here.
void SceneFastForward::on_disable() {
    release();
}

void SceneFastForward::late_update() {
    GameManager* gm = GameManager::instance;
    LevelManager* lm = LevelManager::instance;
    if (!gm || !lm) return;
    switch (phase_) {
        case Phase::Waiting:
            if (!lm->started()) break;
            level_ = LevelManager::levelNumber;
            if (!lm->level_valid()) {
                phase_ = Phase::Done;
                break;
            }
            begin(Phase::Opening, false);
            [[fallthrough]];
        case Phase::Opening:
            if (shown(gm->instructionpanel)) {
                finish(false);
                phase_ = Phase::Driving;
            }
            break;
        case Phase::Driving:
            // The handle is kept once found, because the next test needs the same zone to see it
            // go inactive.
            if (shown(gm->DRVCANVAS) && !zone_) zone_ = runtime().find_with_tag("DROP");
            // The drop-off zone switches itself off as the closing scene starts.
            if (zone_ && !zone_->active_in_hierarchy()) begin(Phase::Closing, true);
            break;
        case Phase::Closing:
            if (shown(gm->completepanel)) {
                finish(true);
                phase_ = Phase::Done;
            }
            break;
        case Phase::Done:
            break;
    }

    if (control && control->game_object()->active_self() != offered_)
        control->game_object()->set_active(offered_);
    // finish() clears offered_ above, so a button still held can't restart the speed-up in the
    // frame a scene ends.
    const bool held = offered_ && control && control->pressed && control->interactable;
    const float scale = runtime().time().time_scale;
    // Only a scale of exactly 1 is raised, so pressing the button during a pause (0) doesn't set
    // time running.
    if (held && !hurrying_ && scale == 1.0f) {
        runtime().set_time_scale(kScale);
        hurrying_ = true;
    } else if (!held && hurrying_) {
        release();
    } else if (hurrying_ && scale != kScale) {
        hurrying_ = false;  // someone else set the scale (a pause): theirs now
    }
}

}  // namespace fl
