/*
 * Plays levels as a state machine that tick() advances once a frame. Loading the gameplay scene
 * resets the per-level state in on_scene(); tick() then waits for the level's set-up and works
 * through the mission panel, the drive, the completion panel and the button to the next level. A
 * step that finds its panel or button not ready leaves the state as it is, so the next tick tries
 * again. Progress goes out as JSON events, and the first failure quits the run.
 */
#include "scenes/level_autoplay.hpp"

#include <nlohmann/json.hpp>

#include "engine/button.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/route_guide.hpp"
#include "scenes/ad_autoplay.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/ui_builder.hpp"
#include "state/pref_keys.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

namespace {
using Json = nlohmann::ordered_json;
}

LevelAutoplay::LevelAutoplay(Runtime& rt, bool quit_on_menu, std::shared_ptr<AdAutoplay> ads,
                             bool guided)
    : rt_(rt), quit_on_menu_(quit_on_menu), ads_(std::move(ads)), guided_(guided) {
    // The scene manager keeps its observers; a bot that went first must not be called.
    rt_.scenes().on_loaded([this, alive = std::weak_ptr<int>(alive_)](const std::string& name) {
        if (!alive.expired()) on_scene(name);
    });
    // A bot made while the gameplay scene is already active has missed its load event, so the
    // level is marked fresh here.
    if (rt_.scenes().active_name() == "Gameplay") scene_fresh_ = true;
}

void LevelAutoplay::on_scene(const std::string& name) {
    if (failed_ || quit_sent_) return;
    if (name == "Gameplay") {
        finished_ = false;  // the menu started another round
        // A reload for the next level comes through here too. The completed count and skip_taken_
        // are kept, as they belong to the whole run and not to one level.
        scene_fresh_ = true;
        step_ = Step::Idle;
        drop_ = nullptr;
        arrived_at_ = -1;
        doubled_ = false;
        followed_plan_ = 0;
        guidance_seen_ = false;
        return;
    }
    // Outside the gameplay scene no step is pending. Reaching the menu counts as the end only
    // after at least one completed level, so the menu shown before play does not finish the run.
    step_ = Step::Idle;
    // Quitting waits for the next tick, so whoever drives the bot sees it finished first.
    if (name == "mainmenu" && completed_ > 0) finished_ = true;
}

void LevelAutoplay::fail(const std::string& reason) {
    // Only the first reason is reported; a later call would emit a second event and quit again.
    if (failed_) return;
    failed_ = true;
    rt_.emit(Json{{"event", "autoplay_failed"}, {"level", level_}, {"reason", reason}});
    rt_.log().error("autoplay: " + reason);
    rt_.quit();
}

bool LevelAutoplay::busy() const {
    return ads_ && ads_->busy();
}

bool LevelAutoplay::watch() const {
    return ads_ && ads_->watch_ads();
}

// False when the button is missing, cannot be clicked or refuses the click, and the event is
// emitted only for a click that went through. Most callers stay in their step on false and so
// retry on the next tick.
bool LevelAutoplay::press(GameObject* root, const std::string& handler) {
    Button* b = ui::find_button(root, handler);
    if (!b || !b->can_click()) return false;
    if (!b->click()) return false;
    rt_.emit(Json{{"event", "press"}, {"handler", handler}});
    return true;
}

void LevelAutoplay::tick() {
    // Without quit_on_menu_ a finished bot just idles, and loading the gameplay scene again sets
    // it going.
    if (finished_ && quit_on_menu_ && !quit_sent_) {
        quit_sent_ = true;
        rt_.quit();
    }
    if (finished_ || failed_) return;
    if (rt_.scenes().active_name() != "Gameplay") return;
    GameManager* gm = GameManager::instance;
    LevelManager* lm = LevelManager::instance;

    if (scene_fresh_) {
        // The set-up runs on the scene's first frame; start once it has.
        if (!lm || !lm->started() || !gm) return;
        scene_fresh_ = false;
        if (!lm->level_valid()) return;  // the scene sends play back to the menu itself
        level_ = LevelManager::levelNumber;
        level_started_ = rt_.time().time;
        rt_.emit(Json{{"event", "level"}, {"n", level_}});
        step_ = Step::WaitMission;
    }
    // Covers every step but Idle, including Leaving, so a next level that never loads also ends
    // here. A level started at 40 s fails once the game clock passes 340 s.
    if (step_ != Step::Idle && rt_.time().time - level_started_ > kLevelTimeout) {
        fail("level " + std::to_string(level_) + " did not finish in time");
        return;
    }
    if (!gm || !lm) return;

    switch (step_) {
        case Step::Idle:
        case Step::Leaving:
            break;
        case Step::WaitMission: {
            if (busy()) break;
            if (!gm->instructionpanel || !gm->instructionpanel->active_in_hierarchy()) break;
            if (!press(gm->instructionpanel, "OK")) break;
            auto* car = lm->player ? lm->player->get<VehicleController>() : nullptr;
            if (guided_) {
                // The route shows from the next frame on; until then the taxi waits.
                if (!car) {
                    fail("no drivable taxi");
                    break;
                }
                // Only the roads are given here; the guided taxi has no destination until the
                // Driving step hands it a route.
                car->use_autopilot(CityLayout::shared()->shared_roads());
                step_ = Step::Driving;
                break;
            }
            drop_ = rt_.find_with_tag("DROP");
            if (!car || !drop_) {
                fail(!car ? "no drivable taxi" : "no drop-off zone");
                break;
            }
            car->use_autopilot(CityLayout::shared()->shared_roads());
            if (!car->drive_to(drop_->position())) {
                fail("no road to the drop-off zone");
                break;
            }
            step_ = Step::Driving;
            break;
        }
        case Step::Driving: {
            if (guided_) {
                if (busy()) break;  // an ad over the game hides nothing of the route
                const RouteGuide* g = RouteGuide::instance;
                const bool shown = g && g->active();
                // Guidance that is absent means two things: before it was first seen, the bot
                // keeps waiting; afterwards, the drop-off has been reached. guidance_seen_ tells
                // them apart.
                if (guidance_seen_ && !shown) {
                    // The guidance goes away when the drop-off scene takes the taxi.
                    rt_.emit(Json{{"event", "dropoff"}, {"level", level_}});
                    step_ = Step::WaitComplete;
                    break;
                }
                if (!shown) break;
                guidance_seen_ = true;
                auto* car = lm->player ? lm->player->get<VehicleController>() : nullptr;
                if (!car) break;
                if (!g->route().found()) {
                    fail("the guidance shows no way to the drop-off");
                    break;
                }
                // A changed plan count means a new route. Handing over the same one each frame is
                // avoided, and a new route also clears the arrival timer.
                if (g->plans() != followed_plan_) {
                    followed_plan_ = g->plans();
                    car->follow_route(g->route());
                    arrived_at_ = -1;
                }
                if (car->autopilot_status() == Autopilot::Status::Arrived) {
                    // A negative arrived_at_ means no arrival yet. The first tick that sees the
                    // stop records the time, so a taxi that stops at 100 s fails after 105 s
                    // unless the drop-off begins first.
                    if (arrived_at_ < 0) arrived_at_ = rt_.time().time;
                    if (rt_.time().time - arrived_at_ > kArrivedGrace)
                        fail("the taxi stopped at the end of the route outside the drop-off zone");
                }
                break;
            }
            // The drop-off zone object going inactive is what this bot takes as the drop-off.
            if (drop_ && !drop_->active_self()) {
                rt_.emit(Json{{"event", "dropoff"}, {"level", level_}});
                step_ = Step::WaitComplete;
                break;
            }
            // Takes at least two ticks: one presses pause, and a later one finds the pause panel
            // up and presses the skip. The break keeps the arrival checks from running meanwhile.
            if (watch() && level_ == kSkipLevel && !skip_taken_ && !busy()) {
                // The skip is on the pause panel: pause first, then take it.
                if (gm->pauseMenu && gm->pauseMenu->active_in_hierarchy()) {
                    if (press(gm->pauseMenu, "skiplevel")) {
                        skip_taken_ = true;
                        ads_->offer_taken();
                        step_ = Step::Skipping;
                    }
                } else {
                    press(gm->drvcanvas1, "pause");
                }
                break;
            }
            auto* car = lm->player ? lm->player->get<VehicleController>() : nullptr;
            if (!car) break;
            if (car->autopilot_status() == Autopilot::Status::Unreachable) {
                fail("the autopilot found no way to the drop-off zone");
            } else if (car->autopilot_status() == Autopilot::Status::Arrived) {
                // Stopped at the zone's lane point without entering it: nothing will change.
                if (arrived_at_ < 0) arrived_at_ = rt_.time().time;
                if (rt_.time().time - arrived_at_ > kArrivedGrace)
                    fail("the taxi stopped short of the drop-off zone");
            } else {
                arrived_at_ = -1;
            }
            break;
        }
        case Step::Skipping: {
            // A paid skip has loaded the next level by now; one that came to nothing
            // leaves the pause panel up.
            if (busy()) break;
            if (gm->pauseMenu && gm->pauseMenu->active_in_hierarchy())
                press(gm->pauseMenu, "resume");
            // If another level had loaded, on_scene() would have left this step already, so the
            // same level is driven on. skip_taken_ stays set, so the skip is not tried again.
            step_ = Step::Driving;
            break;
        }
        case Step::WaitComplete: {
            if (!gm->completepanel || !gm->completepanel->active_in_hierarchy()) break;
            // The step changes in the same tick, so a completion is counted once even though the
            // panel stays up.
            ++completed_;
            rt_.emit(Json{{"event", "complete"},
                          {"level", level_},
                          {"cash", rt_.prefs().get_int(std::string(keys::kTotalCash))}});
            step_ = Step::WaitNext;
            [[fallthrough]];
        }
        case Step::WaitNext: {
            if (busy()) break;
            if (watch() && !doubled_ && gm->reward2x && gm->reward2x->active_in_hierarchy()) {
                // Set before the press, so a refused click is not repeated and the bot goes on to
                // "next". The break leaves that for a later tick, when busy() can hold it back
                // while an ad runs.
                doubled_ = true;
                if (press(gm->completepanel, "DoubleReward")) ads_->offer_taken();
                break;
            }
            // Leaving presses nothing more; the coming scene load resets the step.
            if (press(gm->completepanel, "next")) step_ = Step::Leaving;
            break;
        }
    }
}

}  // namespace fl
