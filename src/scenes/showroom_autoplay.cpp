/*
 * Plays the showroom by pressing its own buttons, one step at a time. tick() picks the showroom or
 * the gameplay half by the active scene's name; the showroom half walks step_ from Browse to Away,
 * with at most one press() per tick. The part picked in OpenPaint stays in kind_, part_ and the
 * handler strings, which later steps press and check. The run ends when fail() sets failed_, or
 * when the gameplay half sees a level completed with the right taxi and sets finished_.
 */
#include "scenes/showroom_autoplay.hpp"

#include <nlohmann/json.hpp>

#include "engine/button.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "garage/vehicle_selection.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "scenes/showroom_scene.hpp"

namespace fl {

namespace {
// Unscaled seconds from one successful press to the next; a step that presses nothing adds no
// wait.
constexpr double kPressGap = 0.25;
// The full look goes on half a second after the screen opens; a player waits for it.
constexpr double kFirstPress = 1.0;
}  // namespace

// Keeps the first reason only. tick() does nothing once failed_ is set, so a step that still moves
// step_ on after a failed press goes no further.
void ShowroomAutoplay::fail(const std::string& why) {
    if (failed_) return;
    failed_ = true;
    rt_.emit({{"event", "autoplay_failed"}, {"reason", why}});
    rt_.log().error("autoplay: " + why);
}

// Looks a button up by the name of one of its listeners, not by its object name; one that cannot
// be clicked counts as missing. Returning straight after click() means the listener list is not
// walked further once handlers have run.
bool ShowroomAutoplay::press(const std::string& handler) {
    for (Button* b : rt_.find_components<Button>()) {
        if (!b->can_click()) continue;
        for (const auto& h : b->on_click)
            if (h.name == handler) {
                rt_.emit({{"event", "press"}, {"handler", handler}});
                b->click();
                next_press_ = rt_.time().unscaled_time + kPressGap;
                return true;
            }
    }
    return false;
}

// Needs part_ at 0 or above, so it may run only after OpenPaint has picked a part.
bool ShowroomAutoplay::owned(const Car& car) const {
    const auto i = static_cast<std::size_t>(part_);
    switch (kind_) {
        case 0:
            return car.colors[i].purchased;
        case 1:
            return car.rims[i].purchased;
        case 2:
            return car.roofBoards[i].purchased;
        default:
            return car.decals[i].purchased;
    }
}

void ShowroomAutoplay::tick() {
    if (finished_ || failed_) return;
    const std::string& scene = rt_.scenes().active_name();
    // In Away the showroom can stay the active scene while the way out waits for an ad; skipping
    // it then keeps kShowroomTimeout from failing the run.
    if (scene == kShowroomScene && step_ != Step::Away) tick_showroom();
    if (scene == "Gameplay") tick_gameplay();
}

void ShowroomAutoplay::tick_showroom() {
    const double now = rt_.time().unscaled_time;
    VehicleSelection* vs = rt_.find_component<VehicleSelection>();
    if (!vs || !vs->started() || !vs->carData) return;
    // The clock starts once the showroom has started and has its catalogue, so loading before that
    // does not count towards the timeout.
    if (entered_ < 0) {
        entered_ = now;
        next_press_ = now + kFirstPress;
    }
    if (now - entered_ > kShowroomTimeout) {
        fail("the showroom did not let the bot through");
        return;
    }
    if (now < next_press_ || rt_.scenes().load_pending()) return;
    CarData& cat = *vs->carData;
    if (static_cast<std::size_t>(kTaxi) >= cat.cars.size()) {
        fail("the catalogue has no taxi " + std::to_string(kTaxi));
        return;
    }
    Car& car = cat.cars[kTaxi];
    switch (step_) {
        case Step::Browse:
            if (vs->currentVehicle == kTaxi) {
                step_ = car.purchased ? Step::OpenPaint : Step::BuyTaxi;
            } else if (!press(vs->currentVehicle < kTaxi ? "NextVehicle" : "PreviousVehicle")) {
                fail("cannot browse to taxi " + std::to_string(kTaxi));
            }
            break;
        case Step::BuyTaxi:
            if (!press("PurchaseVehicle")) fail("cannot buy taxi " + std::to_string(kTaxi));
            step_ = Step::OpenPaint;
            break;
        case Step::OpenPaint: {
            // The first part not owned yet that the balance covers, kind by kind.
            struct Kind {
                const char* open;
                const char* preview;
                const char* purchase;
            };
            // The order gives kind_ its value and must match first_to_buy() and owned(). It
            // differs from kKinds in the showroom scene, where decals are 2 and signs 3.
            static const Kind kinds[] = {{"paint", "UpdateVehicleColor", "PurchaseColor"},
                                         {"rims", "UpdateWheels", "PurchaseRim"},
                                         {"signs", "UpdateBoard", "PurchaseBoard"},
                                         {"decals", "UpdateDecal", "PurchaseDecal"}};
            auto first_to_buy = [&](std::size_t k) {
                auto pick = [&](const auto& list, auto price, std::size_t from) {
                    for (std::size_t i = from; i < list.size(); ++i)
                        if (!list[i].purchased && vs->currentCoins >= price(list[i]))
                            return static_cast<int>(i);
                    return -1;
                };
                switch (k) {
                    case 0:
                        return pick(
                            car.colors, [](const MColor& c) { return c.colorPrice; }, 0);
                    case 1:
                        return pick(
                            car.rims, [](const Rim& r) { return r.price; }, 0);
                    case 2:
                        return pick(
                            car.roofBoards, [](const RoofBoard& b) { return b.price; }, 0);
                    default:
                        return pick(
                            car.decals, [](const Decal& d) { return d.price; }, 1);
                }
            };
            // Stops at the first kind with something to buy. If no unowned colour is affordable
            // and rim 2 is the first rim that is, part_ becomes 2, kind_ 1 and preview_
            // "UpdateWheels(2)", the handler name build_ui() gives that rim's button.
            for (std::size_t k = 0; k < 4 && part_ < 0; ++k) {
                part_ = first_to_buy(k);
                if (part_ >= 0) {
                    open_ = kinds[k].open;
                    preview_ = std::string(kinds[k].preview) + "(" + std::to_string(part_) + ")";
                    purchase_ = kinds[k].purchase;
                    kind_ = static_cast<int>(k);
                }
            }
            if (part_ < 0) {
                fail("taxi " + std::to_string(kTaxi) + " has no part left to buy");
                break;
            }
            if (!press(open_)) fail("the " + open_ + " chooser does not open");
            step_ = Step::Preview;
            break;
        }
        case Step::Preview:
            if (!press(preview_)) fail("cannot preview " + preview_);
            step_ = Step::BuyPart;
            break;
        case Step::BuyPart:
            if (!press(purchase_)) fail("cannot press " + purchase_);
            step_ = Step::Play;
            break;
        case Step::Play:
            // A press only shows that the button could be clicked; whether the purchase went
            // through is read from the catalogue here.
            if (!car.purchased || !owned(car)) {
                fail("the purchases did not reach the catalogue");
                break;
            }
            if (!press("play")) fail("the play button is not there");
            step_ = Step::Away;
            break;
        case Step::Away:
            break;
    }
}

void ShowroomAutoplay::tick_gameplay() {
    if (step_ != Step::Away) {
        fail("the level started before the showroom was done");
        return;
    }
    GameManager* gm = GameManager::instance;
    LevelManager* lm = LevelManager::instance;
    if (!gm || !lm || !gm->completepanel || !gm->completepanel->active_in_hierarchy()) return;
    // Stays -1 when the player's taxi is not in the list, which then fails as a wrong taxi.
    int taxi = -1;
    for (std::size_t i = 0; i < lm->players.size(); ++i)
        if (lm->players[i] == lm->player) taxi = static_cast<int>(i);
    if (taxi != kTaxi) {
        fail("the level was played with taxi " + std::to_string(taxi));
        return;
    }
    rt_.emit({{"event", "showroom"}, {"level", LevelManager::levelNumber}, {"taxi", taxi}});
    finished_ = true;
}

}  // namespace fl
