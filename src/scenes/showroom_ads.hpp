#pragma once
// The showroom's side of the secondary ad manager: a free-coins button whose rewarded ad pays
// the showroom balance, and an interstitial on the way out that lets the player go on once
// it has closed.
#include <cstdint>
#include <string>

#include "ads/ads_manager_simple.hpp"
#include "engine/behaviour.hpp"
#include "engine/handle.hpp"
#include "garage/vehicle_selection.hpp"

namespace fl {

class GameObject;
class Text;

class ShowroomAds : public Behaviour {
  public:
    static constexpr float kFreeCoins = 500;
    // Real seconds with the screen uncovered after which the way out no longer waits for the
    // interstitial's close: one that never reached the screen would hold the player forever.
    static constexpr double kCloseGrace = 1.0;
    static constexpr double kNoteSeconds = 2.0;

    Handle<VehicleSelection> showroom;
    // Shown for a moment when the button finds no ad ready.
    Text* note = nullptr;
    // Over the showroom's controls from the press to leave until the next scene.
    GameObject* blocker = nullptr;

    void start() override;
    void update() override;
    void on_destroy() override;

    // The free-coins button.
    void FreeCoins();
    // The way out to `scene`, after the interstitial when one is ready.
    void Leave(const std::string& scene);
    // The showroom's two ways out, previews taken back and the catalogue saved first: home
    // to the menu, or on to the level the player is at.
    void back() { leave(false); }
    void play() { leave(true); }
    bool leaving() const { return leaving_; }
    bool waiting_for_close() const { return waiting_; }

  private:
    void leave(bool play);
    void paid();
    void closed();
    void go_on();

    Handle<AdsManager_Simple> manager_;
    std::uint64_t paid_token_ = 0;
    std::uint64_t closed_token_ = 0;
    std::string next_scene_;
    bool leaving_ = false;
    bool waiting_ = false;
    bool gone_ = false;
    double uncovered_since_ = 0;
    double note_until_ = -1;
};

}  // namespace fl
