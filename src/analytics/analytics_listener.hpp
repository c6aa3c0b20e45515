#pragma once
// Reports the screens a player sees and the moments of a level as named events. Its
// handlers are bound in the scenes to panels opening and closing and to consent buttons;
// nothing before the analytics service has initialised is reported.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/behaviour.hpp"

namespace fl {

class AnalyticsListener : public Behaviour {
  public:
    static AnalyticsListener* Instance;

    // Level numbers of modes 0, 1 and 2, taken when the object is enabled.
    std::int32_t currentLevelIndex = 0;
    std::int32_t currentLevelIndex2 = 0;
    std::int32_t currentLevelIndex3 = 0;

    ~AnalyticsListener() override;
    void awake() override;
    void on_enable() override;
    void on_destroy() override;

    void UserConsent_Panel_Opened();
    void UserConsent_Panel_Closed();
    void UserConsentYes_BtnClick();
    void UserConsentNo_BtnClick();
    void MenuScreenOpen();
    void MenuScreenClose();
    void Exit_Panel_Opened();
    void Exit_Panel_Closed();
    void carSelectionOpen();
    void carSelectionclose();
    void ModeSelectionOpen();
    void ModeSelectionClose();
    void LevelSelectionOpen();
    void LevelSelectionClose();
    void GamePlay_Scene_Opened();
    void GamePlay_Scene_Closed();
    void Pause_Panel_Opened();
    void Pause_Panel_Closed();
    void LevelComplete_Panel_Opened();
    void LevelComplete_Panel_Closed();
    void LevelFailed_Panel_Opened();
    void LevelFailed_Panel_Closed();

    // The moments, in the order of the handlers above.
    enum class Moment {
        ConsentOpened,
        ConsentClosed,
        ConsentYes,
        ConsentNo,
        MenuOpened,
        MenuClosed,
        ExitOpened,
        ExitClosed,
        CarSelectionOpened,
        CarSelectionClosed,
        ModeSelectionOpened,
        ModeSelectionClosed,
        LevelSelectionOpened,
        LevelSelectionClosed,
        GameplayOpened,
        GameplayClosed,
        PauseOpened,
        PauseClosed,
        LevelCompleteOpened,
        LevelCompleteClosed,
        LevelFailedOpened,
        LevelFailedClosed,
    };
    static constexpr int kMoments = 22;

    // The event name a moment sends in mode `mode`, or nothing when that moment is not
    // reported in that mode.
    std::optional<std::string> event_name(Moment moment, std::int32_t mode) const;

  private:
    void report(Moment moment);
};

}  // namespace fl
