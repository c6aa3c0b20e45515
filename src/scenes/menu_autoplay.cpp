#include "scenes/menu_autoplay.hpp"

#include <array>
#include <nlohmann/json.hpp>

#include "engine/button.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "scenes/ad_autoplay.hpp"
#include "state/pref_keys.hpp"

namespace fl {

namespace {

// A player does not press two buttons in the same instant.
constexpr double kPressGap = 0.25;

// Reports the story's end from the application-quit step, after everything else has
// said its last word, so the report is the run's final line.
class StoryReport : public Behaviour {
  public:
    void on_application_quit() override {
        auto& prefs = runtime().prefs();
        runtime().emit({{"event", "story"},
                        {"levels", prefs.get_int(std::string(keys::kLevelPlayed))},
                        {"cash", prefs.get_int(std::string(keys::kTotalCash))}});
    }
};

}  // namespace

MenuAutoplay::MenuAutoplay(Runtime& rt, std::shared_ptr<AdAutoplay> ads)
    : rt_(rt), ads_(std::move(ads)) {}

Button* MenuAutoplay::clickable(const std::string& handler) const {
    for (Button* b : rt_.find_components<Button>()) {
        if (!b->can_click()) continue;
        for (const auto& h : b->on_click)
            if (h.name == handler) return b;
    }
    return nullptr;
}

bool MenuAutoplay::press(const std::string& handler) {
    Button* b = clickable(handler);
    if (!b) return false;
    rt_.emit({{"event", "press"}, {"handler", handler}});
    b->click();
    const double now = rt_.time().unscaled_time;
    next_press_ = now + kPressGap;
    idle_since_ = now;
    return true;
}

void MenuAutoplay::fail(const std::string& why) {
    rt_.log().error("autoplay: " + why);
    failed_ = true;
}

void MenuAutoplay::tick() {
    if (finished_ || failed_) return;
    const double now = rt_.time().unscaled_time;
    const std::string& scene = rt_.scenes().active_name();
    if (scene != scene_) {
        scene_ = scene;
        idle_since_ = now;
        next_press_ = now + kPressGap;
        visit_offer_taken_ = false;
    }
    if (scene == "Gameplay") {
        played_ = true;
        return;
    }
    if (now < next_press_) return;
    const bool watch = ads_ && ads_->watch_ads();
    // The story's end presses nothing, so no ad holds it up.
    if (scene == "mainmenu" && played_ && (!watch || (visit_offer_taken_ && !ads_->busy()))) {
        finish_story();
        return;
    }
    // Nothing reaches the game under an ad or the consent form.
    if (ads_ && ads_->busy()) {
        idle_since_ = now;
        return;
    }
    if (scene == "Splash") {
        // First run only: the privacy panel waits for the player; later the splash loads.
        if (press("LoadScene")) return;
    } else if (scene == "Consent") {
        if (press("accept")) return;
    } else if (scene == "mainmenu") {
        if (watch && !visit_offer_taken_) {
            visit_offer_taken_ = true;
            if (press("DoubleReward")) ads_->offer_taken();
            return;
        }
        if (played_) {
            finish_story();
            return;
        }
        tick_menu();
        return;
    }
    // Waiting screens load on their own; one that never moves on is a stuck run.
    if (!rt_.scenes().load_pending() && now - idle_since_ > kStuckAfter)
        fail("nothing to press on '" + scene + "' for " + std::to_string(kStuckAfter) + " s");
}

void MenuAutoplay::tick_menu() {
    // The furthest step the screen offers: play, buy the taxi, select it, start the story
    // mode, then level 1 once the level panel is up.
    static const std::array<const char*, 5> steps{"selectLevel(1)", "MODESTART", "selectCar",
                                                  "purchaseCar", "play"};
    for (const char* h : steps)
        if (press(h)) return;
    const double now = rt_.time().unscaled_time;
    if (!rt_.scenes().load_pending() && now - idle_since_ > kStuckAfter)
        fail("the menu offers nothing to press");
}

void MenuAutoplay::finish_story() {
    const int levels = rt_.prefs().get_int(std::string(keys::kLevelPlayed));
    if (levels < kStoryLevels) {
        fail("the menu came back after " + std::to_string(levels) + " of " +
             std::to_string(kStoryLevels) + " levels");
        return;
    }
    GameObject* report = rt_.create("StoryReport");
    report->dont_destroy_on_load();
    report->add<StoryReport>();
    finished_ = true;
    rt_.quit();
}

}  // namespace fl
