/*
 * Turns moments of the game into named analytics events. Each public handler passes its Moment to
 * report, which has event_name build the text from that moment's row in kNames and hands the
 * result to the analytics service. Level numbers come from the fields on_enable fills from the
 * preferences, while the mode is read again for each report that needs it.
 */
#include "analytics/analytics_listener.hpp"

#include <string_view>

#include "analytics/analytics_service.hpp"
#include "engine/runtime.hpp"
#include "state/pref_keys.hpp"

namespace fl {

AnalyticsListener* AnalyticsListener::Instance = nullptr;

namespace {

// How a moment's event name is made. The receiving side keys on these names as they are,
// odd spellings and the colon of the closed-gameplay event included.
enum class Form {
    Plain,       // the text alone
    Mode,        // "Mode_" + m + text
    Level,       // "Mode_" + m + text + L + tail, only for modes 0, 1 and 2
    FirstLevel,  // "Mode_" + m + text + L1 + tail, in any mode
};

struct NameRule {
    Form form;
    std::string_view text;
    // Left empty for Plain and Mode rows, which event_name returns before it reaches the tail.
    std::string_view tail = {};
};

// Indexed by the Moment value, so the rows must stand in the enum's order. If kMoments grew
// without a new row here, the last entry would still compile, as a Plain rule with empty text.
constexpr NameRule kNames[AnalyticsListener::kMoments] = {
    {Form::Plain, "UserConsent_Panel_Opened"},
    {Form::Plain, "UserConsent_Panel_Closed"},
    {Form::Plain, "UserConsent_Panel_Yes_BtnClick"},
    {Form::Plain, "UserConsent_Panel_No_BtnClick"},
    {Form::Plain, "MainMenu_Screen_Opened"},
    {Form::Plain, "MainMenu_Screen_Closed"},
    {Form::Plain, "MainMenu_Exit_Panel_Opened"},
    {Form::Plain, "MainMenu_Exit_Panel_Closed"},
    {Form::Plain, "CarSelection_Screen_Opened"},
    {Form::Plain, "CarSelection_Screen_closed"},
    {Form::Plain, "ModeSelection_Screen_Opened"},
    {Form::Plain, "ModeSelection_Screen_Closed"},
    {Form::Mode, "_LevelSelection_Screen_Opened"},
    {Form::Mode, "_LevelSelection_Screen_Closed"},
    {Form::Level, "_Level_", "_Started"},
    {Form::Level, "_Level_:", "_closed"},
    {Form::FirstLevel, "_Level_", "_Paused"},
    {Form::FirstLevel, "_Level_", "_Paused_Closed"},
    {Form::Level, "_Level_", "_Complete"},
    {Form::Level, "_Level_", "_Complete_Panel_Close"},
    {Form::Level, "_Level_", "_Failed"},
    {Form::Level, "_Level_", "_Fail_Panel_Close"},
};

std::int32_t read(Runtime& rt, std::string_view key) {
    return rt.prefs().get_int(std::string(key));
}

}  // namespace

// Covers a listener that goes away without on_destroy having run; the test leaves a newer
// listener's registration alone.
AnalyticsListener::~AnalyticsListener() {
    if (Instance == this) Instance = nullptr;
}

void AnalyticsListener::awake() {
    Instance = this;
}

void AnalyticsListener::on_destroy() {
    if (Instance == this) Instance = nullptr;
}

// Refreshes the number of the selected mode only; the other two keep what they had, 0 at first.
// The stored index is raised by one: a stored 4 in mode 1 sets currentLevelIndex2 to 5.
void AnalyticsListener::on_enable() {
    Runtime& rt = runtime();
    switch (read(rt, keys::kSelectMode)) {
        case 0:
            currentLevelIndex = read(rt, keys::kSelectedLevel) + 1;
            break;
        case 1:
            currentLevelIndex2 = read(rt, keys::kSelectedLevel2) + 1;
            break;
        case 2:
            currentLevelIndex3 = read(rt, keys::kSelectedLevel3) + 1;
            break;
        default:
            break;
    }
}

// GameplayOpened in mode 1 with currentLevelIndex2 at 5 gives "Mode_1_Level_5_Started";
// GameplayClosed in mode 0 with currentLevelIndex at 5 gives "Mode_0_Level_:5_closed".
std::optional<std::string> AnalyticsListener::event_name(Moment moment, std::int32_t mode) const {
    const NameRule& rule = kNames[static_cast<int>(moment)];
    if (rule.form == Form::Plain) return std::string(rule.text);
    std::string name = "Mode_" + std::to_string(mode) + std::string(rule.text);
    if (rule.form == Form::Mode) return name;
    // FirstLevel rows keep this value whatever the mode: with currentLevelIndex at 3, PauseOpened
    // in mode 2 gives "Mode_2_Level_3_Paused".
    std::int32_t level = currentLevelIndex;
    if (rule.form == Form::Level) {
        switch (mode) {
            case 0:
                break;
            case 1:
                level = currentLevelIndex2;
                break;
            case 2:
                level = currentLevelIndex3;
                break;
            default:
                // No level number is kept for other modes, so there is no name to build and report
                // drops the moment.
                return std::nullopt;
        }
    }
    name += std::to_string(level);
    name += rule.tail;
    return name;
}

void AnalyticsListener::report(Moment moment) {
    Runtime& rt = runtime();
    // Plain names leave the mode out, so the preference read is skipped and the 0 passed instead
    // never shows.
    const bool needs_mode = kNames[static_cast<int>(moment)].form != Form::Plain;
    const std::int32_t mode = needs_mode ? read(rt, keys::kSelectMode) : 0;
    std::optional<std::string> name = event_name(moment, mode);
    if (!name) return;
    // This call may create the service, so it comes after the name test: a moment without a name
    // starts nothing. A service created here is not initialised yet, and the moment that brought
    // it up is dropped below.
    AnalyticsService* service = AnalyticsService::shared(rt);
    // Moments before the service is up are not reported, and not kept for later either.
    if (!service || !service->InitSuccessful) return;
    // The service queues the name, and a backlog goes out spaced, so the event may be sent later
    // than this call.
    service->LogEvent(*name);
}

void AnalyticsListener::UserConsent_Panel_Opened() {
    report(Moment::ConsentOpened);
}
void AnalyticsListener::UserConsent_Panel_Closed() {
    report(Moment::ConsentClosed);
}
void AnalyticsListener::UserConsentYes_BtnClick() {
    report(Moment::ConsentYes);
}
void AnalyticsListener::UserConsentNo_BtnClick() {
    report(Moment::ConsentNo);
}
void AnalyticsListener::MenuScreenOpen() {
    report(Moment::MenuOpened);
}
void AnalyticsListener::MenuScreenClose() {
    report(Moment::MenuClosed);
}
void AnalyticsListener::Exit_Panel_Opened() {
    report(Moment::ExitOpened);
}
void AnalyticsListener::Exit_Panel_Closed() {
    report(Moment::ExitClosed);
}
void AnalyticsListener::carSelectionOpen() {
    report(Moment::CarSelectionOpened);
}
void AnalyticsListener::carSelectionclose() {
    report(Moment::CarSelectionClosed);
}
void AnalyticsListener::ModeSelectionOpen() {
    report(Moment::ModeSelectionOpened);
}
void AnalyticsListener::ModeSelectionClose() {
    report(Moment::ModeSelectionClosed);
}
// The name carries the mode but no level, as in "Mode_1_LevelSelection_Screen_Opened".
void AnalyticsListener::LevelSelectionOpen() {
    report(Moment::LevelSelectionOpened);
}
void AnalyticsListener::LevelSelectionClose() {
    report(Moment::LevelSelectionClosed);
}
void AnalyticsListener::GamePlay_Scene_Opened() {
    report(Moment::GameplayOpened);
}
void AnalyticsListener::GamePlay_Scene_Closed() {
    report(Moment::GameplayClosed);
}
// Pause moments are reported even in modes outside 0 to 2, where the other level moments are
// dropped.
void AnalyticsListener::Pause_Panel_Opened() {
    report(Moment::PauseOpened);
}
void AnalyticsListener::Pause_Panel_Closed() {
    report(Moment::PauseClosed);
}
void AnalyticsListener::LevelComplete_Panel_Opened() {
    report(Moment::LevelCompleteOpened);
}
void AnalyticsListener::LevelComplete_Panel_Closed() {
    report(Moment::LevelCompleteClosed);
}
void AnalyticsListener::LevelFailed_Panel_Opened() {
    report(Moment::LevelFailedOpened);
}
void AnalyticsListener::LevelFailed_Panel_Closed() {
    report(Moment::LevelFailedClosed);
}

}  // namespace fl
