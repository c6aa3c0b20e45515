/*
 * Drives the menu scene: button methods switch panels, store choices in the prefs and start
 * delayed loads, and start restores cash, open levels, controls and sound from those prefs. A body
 * run through handler stops at its first unwired reference, which is logged, so the order of its
 * calls decides what still takes effect. The car chooser moves currentCar and copies it to the
 * static ActiveCar, which carcustems reads to know the car being edited. The rims, decals, signs
 * and colour methods also set the carcustems flags that pick the price list.
 */
#include "frontend/mainmenu.hpp"

#include "ads/ads_manager.hpp"
#include "engine/audio_source.hpp"
#include "engine/button.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/text.hpp"
#include "frontend/missing_reference.hpp"
#include "garage/carcustems.hpp"
#include "state/pref_keys.hpp"
#include "state/stored_sum.hpp"
#include "vehicle/driving_controls.hpp"

// The field's own spelling is passed as text, so the log names the exact reference that is not
// wired.
#define ON(field) show(field, #field)
#define OFF(field) hide(field, #field)

namespace fl {

mainmenu* mainmenu::Instance = nullptr;
std::int32_t mainmenu::ActiveCar = 0;

namespace {

// The only place the menu talks to the vehicle package about its control scheme.
bool select_control_scheme(std::int32_t value) {
    switch (value) {
        case 0:
            DrivingControls::select(ControlSchemeKind::SteeringWheel);
            return true;
        case 1:
            DrivingControls::select(ControlSchemeKind::TouchButtons);
            return true;
        case 2:
            DrivingControls::select(ControlSchemeKind::Tilt);
            return true;
        // An unknown stored number selects nothing, and the scheme in force stays.
        default:
            return false;
    }
}

void show_app_open_ad() {
    // Without an ads manager the menu simply carries on with no ad.
    if (AdsManager::Instance) AdsManager::Instance->ShowAdIfAvailable();
}

void show_rewarded_ad() {
    if (AdsManager::Instance) AdsManager::Instance->ShowRewardedVideoAd();
}

std::string key(std::string_view k) {
    return std::string(k);
}

}  // namespace

template <class F>
void mainmenu::handler(const char* name, F&& body) {
    // Catches what the body throws and logs it as "mainmenu.<name>", so a failing button does not
    // end the game.
    run_handler(runtime().log(), "mainmenu", name, std::forward<F>(body));
}

void mainmenu::awake() {
    Instance = this;
}

void mainmenu::on_destroy() {
    // The reward dispatch must never reach a menu whose scene is gone.
    if (Instance == this) Instance = nullptr;
}

void mainmenu::start() {
    // The whole start is one handler body: an unwired panel here also skips the cash, level,
    // control and sound steps after it.
    handler("start", [&] {
        Runtime& rt = runtime();
        rt.set_time_scale(1);
        show_app_open_ad();
        OFF(specbuy);
        OFF(specficstart);
        // carcustems takes the car from this static, which outlives the scene, so it is reset on
        // each visit.
        ActiveCar = 0;
        show_cash(rt.prefs().get_int(key(keys::kTotalCash)));
        waitlevel();
        rt.log().info("levelNumber " + std::to_string(rt.prefs().get_int(key(keys::kLevelNumber))));
        select_control_scheme(rt.prefs().get_int(key(keys::kMyControl)));
        std::int32_t sound = rt.prefs().get_int(key(keys::kSound));
        // The stored value is inverted: 1 means muted and 0 means playing. Any other number leaves
        // the icons and the volume as they are.
        if (sound == 1) {
            need(music, 0, "music").set_active(true);
            need(music, 1, "music").set_active(false);
            set_volume(0);
        } else if (sound == 0) {
            need(music, 1, "music").set_active(true);
            need(music, 0, "music").set_active(false);
            set_volume(1);
        }
    });
}

// Opens one more level for each one played. A stored 3 removes locks 0 to 2 and shows levels
// entries 1 to 3, which are levels 2 to 4; level 1 needs no step here. A stored 0 changes nothing.
void mainmenu::waitlevel() {
    std::int32_t n = runtime().prefs().get_int(key(keys::kLevelPlayed));
    runtime().log().info("LevelPlayed " + std::to_string(n));
    // Ten levels: a value beyond what the panel holds opens every level there is.
    for (std::int32_t i = 0; i < n; ++i) {
        if (static_cast<std::size_t>(i) >= locks.size() ||
            static_cast<std::size_t>(i) + 1 >= levels.size())
            break;
        need(locks, i, "locks").set_active(false);
        need(levels, i + 1, "levels").set_active(true);
    }
}

void mainmenu::show_cash(std::int32_t cash) {
    need(coin_collect, "coin_collect").text = std::to_string(cash);
}

void mainmenu::set_volume(float v) {
    // The object and its audio source are checked separately, so the log tells which of the two is
    // missing.
    auto* source = need(bgsound, "bgsound").get<AudioSource>();
    need(source, "bgsound's audio source").volume = v;
}

void mainmenu::open(const std::string& url) {
    if (url.empty()) {
        runtime().log().warning("mainmenu: this build has no address for that link");
        return;
    }
    runtime().app().open_url(url);
}

// Main panel and its sub-panels.

void mainmenu::play() {
    // Hides before it shows, while garage does the reverse: with mainpanel unwired, play stops
    // without opening the garage, but garage has already opened it.
    handler("play", [&] {
        OFF(mainpanel);
        ON(garagepanel);
    });
}

void mainmenu::garage() {
    handler("garage", [&] {
        ON(garagepanel);
        OFF(mainpanel);
    });
}

void mainmenu::garageback() {
    handler("garageback", [&] {
        ON(mainpanel);
        OFF(garagepanel);
    });
}

void mainmenu::exit() {
    handler("exit", [&] {
        OFF(mainpanel);
        ON(exittPanel);
        // The score bar goes away with the main panel; no brings both back.
        OFF(scorbar);
    });
}

void mainmenu::no() {
    handler("no", [&] {
        ON(mainpanel);
        ON(scorbar);
        OFF(exittPanel);
    });
}

void mainmenu::yes() {
    runtime().quit();
}

void mainmenu::settting() {
    handler("settting", [&] {
        ON(settingPanel);
        OFF(mainpanel);
    });
}

void mainmenu::settinback() {
    handler("settinback", [&] {
        ON(mainpanel);
        OFF(settingPanel);
    });
}

void mainmenu::MODEBACK() {
    handler("MODEBACK", [&] {
        ON(garagepanel);
        OFF(modepanel);
    });
}

void mainmenu::back() {
    handler("back", [&] {
        ON(mainpanel);
        OFF(modepanel);
    });
}

void mainmenu::citymode() {}

void mainmenu::MODESTART() {
    handler("MODESTART", [&] {
        ON(loadingpanel);
        OFF(modepanel);
        // The loading panel stays up until this routine swaps it for the level panel.
        start_routine(levelpanelShow());
    });
}

void mainmenu::levelback() {
    handler("levelback", [&] {
        ON(modepanel);
        OFF(levelPanel);
    });
}

void mainmenu::selectLevel(std::int32_t levelNumber) {
    if (levelNumber < kFirstLevel || levelNumber > kLastLevel) {
        // The gameplay scene has no such level: keep the panel and the stored number.
        runtime().log().warning("mainmenu.selectLevel: there is no level " +
                                std::to_string(levelNumber));
        return;
    }
    handler("selectLevel", [&] {
        ON(loadingpanel);
        OFF(scorbar);
        OFF(levelPanel);
        // The routine waits before it loads the scene, so the level number below is stored by the
        // time Gameplay starts loading.
        start_routine(loaddding());
        runtime().prefs().set_int(key(keys::kLevelNumber), levelNumber);
    });
}

void mainmenu::musicon() {
    handler("musicon", [&] {
        need(music, 1, "music").set_active(true);
        need(music, 0, "music").set_active(false);
        // 0 stands for sound on, matching the test in start.
        runtime().prefs().set_int(key(keys::kSound), 0);
        set_volume(1);
    });
}

void mainmenu::musicoff() {
    handler("musicoff", [&] {
        need(music, 0, "music").set_active(true);
        need(music, 1, "music").set_active(false);
        runtime().prefs().set_int(key(keys::kSound), 1);
        set_volume(0);
    });
}

void mainmenu::Steering() {
    // The stored number must match the cases of select_control_scheme, because start feeds it back
    // there on the next visit.
    runtime().prefs().set_int(key(keys::kMyControl), 0);
    select_control_scheme(0);
}

void mainmenu::leftright() {
    runtime().prefs().set_int(key(keys::kMyControl), 1);
    select_control_scheme(1);
}

void mainmenu::Touch() {
    // Despite the name this is the tilt scheme.
    runtime().prefs().set_int(key(keys::kMyControl), 2);
    select_control_scheme(2);
}

void mainmenu::RateUs() {
    open(links.rate_page());
}

void mainmenu::privacy() {
    open(links.privacy_policy);
}

void mainmenu::more() {
    open(links.developer_page);
}

void mainmenu::promo1() {
    // The argument is a button slot, not a game index: menu_promotions decides which game the slot
    // opens.
    open(links.menu_promotion(0).url);
}

void mainmenu::promo2() {
    open(links.menu_promotion(1).url);
}

void mainmenu::DoubleReward() {
    // This just asks for the video; the cash is added in watchvidoadd.
    show_rewarded_ad();
}

void mainmenu::watchvidoadd() {
    handler("watchvidoadd",
            [&] { show_cash(add_to_stored(runtime().prefs(), key(keys::kTotalCash), 1000)); });
}

Routine mainmenu::levelpanelShow() {
    co_await wait_real_seconds(5);
    // The body runs after MODESTART has returned, outside its handler, so it needs a handler of
    // its own.
    handler("levelpanelShow", [&] {
        ON(levelPanel);
        OFF(loadingpanel);
    });
}

Routine mainmenu::loaddding() {
    // Leaves the loading panel on screen for a moment before the load begins.
    co_await wait_seconds(2.5);
    runtime().scenes().load_async("Gameplay");
}

// Car chooser.

void mainmenu::nextCar() {
    handler("nextCar", [&] {
        // The panels close before the step, so an unwired one keeps the chooser on the current
        // car.
        OFF(specficstart);
        OFF(specbuy);
        OFF(decalpanel);
        OFF(signpanel);
        OFF(rimpanel);
        OFF(colorpanel);
        const auto last = static_cast<std::int32_t>(Cars.size()) - 1;
        // Wraps at the end: with four cars, 3 goes to 0. An empty list also gives 0.
        currentCar = currentCar >= last ? 0 : currentCar + 1;
        // Set before the status call, so the new car is published even when that call throws.
        ActiveCar = currentCar;
        try {
            currentCarStatus();
        } catch (const std::exception&) {
            // A car the scene lacks: the arrow still moved on.
        }
    });
}

void mainmenu::previousCar() {
    auto& prefs = runtime().prefs();
    runtime().log().info("CurrentPlayer " +
                         std::to_string(prefs.get_int(key(keys::kCurrentPlayer))));
    try {
        // Steps first and closes the panels afterwards, the opposite of nextCar, so a missing
        // panel does not hold the arrow back. From car 0 it wraps to the last one, which is 3 when
        // there are four.
        if (currentCar >= 1) {
            runtime().log().info("Cars " + std::to_string(prefs.get_int(key(keys::kCars))));
            --currentCar;
        } else {
            currentCar = static_cast<std::int32_t>(Cars.size()) - 1;
        }
        ActiveCar = currentCar;
        currentCarStatus();
        OFF(colorpanel);
        OFF(decalpanel);
        OFF(signpanel);
        OFF(rimpanel);
        OFF(specficstart);
        OFF(specbuy);
    } catch (const std::exception&) {
        // Quietly skipped, as the arrow has always done.
    }
}

void mainmenu::currentCarStatus() {
    // Hides the whole list, not just the previous car, so the result does not depend on which one
    // was showing. Null entries are passed over here, but the chosen car must be wired.
    for (auto* c : Cars)
        if (c) c->set_active(false);
    need(Cars, currentCar, "Cars").set_active(true);
    showPrice();
    // Ownership keys count from 1 while currentCar counts from 0: car 2 is looked up as player 3.
    bool owned = runtime().prefs().get_int(keys::player_key(currentCar + 1)) == keys::kBought;
    // A car can be customized just when it is owned.
    for (auto* b : Customizebuttons)
        if (b) b->interactable = owned;
    if (owned) {
        ON(selectBtn);
        OFF(purchaseBtn);
    } else {
        OFF(selectBtn);
        ON(purchaseBtn);
    }
}

void mainmenu::showPrice() {
    // Catches its own failure so that currentCarStatus still goes on to set the ownership buttons
    // for a car without a price.
    try {
        need(Text1, "Text1").text = std::to_string(_price());
    } catch (const std::exception&) {
        // No price for this car: the text keeps what it showed.
    }
}

std::int32_t mainmenu::_price() const {
    // Cars is filled by the scene and carPrices is fixed at four entries, so an index valid for
    // one may lie beyond the other.
    if (currentCar < 0 || static_cast<std::size_t>(currentCar) >= carPrices.size())
        throw MissingReference("no price for car " + std::to_string(currentCar));
    return carPrices[static_cast<std::size_t>(currentCar)];
}

void mainmenu::purchaseCar() {
    handler("purchaseCar", [&] {
        auto& prefs = runtime().prefs();
        std::int32_t cash = prefs.get_int(key(keys::kTotalCash));
        std::int32_t price = _price();
        // Equal cash is enough. On a shortage the notice replaces the garage panel and nothing is
        // stored; closePurchaseWarning undoes the swap.
        if (cash < price) {
            ON(purchaseWarning);
            OFF(garagepanel);
            return;
        }
        prefs.set_int(key(keys::kTotalCash), cash - price);
        show_cash(cash - price);
        // The same 1-based key that currentCarStatus reads, so the car counts as owned when it is
        // next shown.
        prefs.set_int(keys::player_key(currentCar + 1), keys::kBought);
        ON(selectBtn);
        OFF(purchaseBtn);
    });
}

void mainmenu::closePurchaseWarning() {
    handler("closePurchaseWarning", [&] {
        OFF(purchaseWarning);
        ON(garagepanel);
    });
}

void mainmenu::selectCar() {
    try {
        auto& prefs = runtime().prefs();
        // Stores the 0-based index, unlike the ownership keys, which add 1.
        prefs.set_int(key(keys::kCurrentPlayer), currentCar);
        runtime().log().info("CurrentPlayer " +
                             std::to_string(prefs.get_int(key(keys::kCurrentPlayer))));
        OpenLevelPanel();
    } catch (const std::exception&) {
    }
}

void mainmenu::OpenLevelPanel() {
    try {
        OFF(garagepanel);
        ON(modepanel);
    } catch (const std::exception&) {
    }
}

void mainmenu::rims() {
    handler("rims", [&] {
        // Exactly one of the four flags may be set: carcustems uses them to choose the price list
        // and the key a purchase is stored under. rims, decals, signs and colour each set their
        // own and clear the other three.
        carcustems::wheeels = true;
        carcustems::decals = carcustems::colors = carcustems::signss = false;
        ON(rimpanel);
        OFF(selectBtn);
        OFF(purchaseBtn);
        OFF(decalpanel);
        OFF(signpanel);
        OFF(colorpanel);
        // With the arrows hidden, the car cannot be switched from the chooser while a part of it
        // is being edited. The close methods in carcustems show them again.
        OFF(LEFT);
        OFF(RIGHT);
    });
}

void mainmenu::decals() {
    handler("decals", [&] {
        carcustems::decals = true;
        carcustems::wheeels = carcustems::colors = carcustems::signss = false;
        ON(decalpanel);
        OFF(selectBtn);
        OFF(purchaseBtn);
        OFF(rimpanel);
        OFF(signpanel);
        OFF(colorpanel);
        OFF(LEFT);
        OFF(RIGHT);
    });
}

void mainmenu::signs() {
    handler("signs", [&] {
        carcustems::signss = true;
        carcustems::colors = carcustems::wheeels = carcustems::decals = false;
        ON(signpanel);
        OFF(selectBtn);
        OFF(purchaseBtn);
        OFF(rimpanel);
        OFF(decalpanel);
        OFF(colorpanel);
        OFF(LEFT);
        OFF(RIGHT);
    });
}

void mainmenu::colour() {
    handler("colour", [&] {
        carcustems::colors = true;
        carcustems::wheeels = carcustems::decals = carcustems::signss = false;
        OFF(LEFT);
        OFF(RIGHT);
        ON(colorpanel);
        OFF(selectBtn);
        OFF(purchaseBtn);
        OFF(rimpanel);
        OFF(decalpanel);
        OFF(signpanel);
    });
}

void mainmenu::closecoloer(std::int32_t y) {
    handler("closecoloer", [&] {
        // The bound is inclusive: y = 2 switches off panels 0, 1 and 2, and a negative y switches
        // off none.
        for (std::int32_t i = 0; i <= y; ++i)
            need(specifpanels, i, "specifpanels").set_active(false);
        // With no flag set, carcustems has no open category, so its purchase button charges
        // nothing.
        carcustems::colors = carcustems::wheeels = carcustems::decals = carcustems::signss = false;
    });
}

}  // namespace fl

#undef ON
#undef OFF
