#pragma once
// The controller of the gameplay scene: restores sound and control settings, answers the
// panels' buttons, pays the level reward, runs the completion coin counter and moves play on.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/material.hpp"
#include "state/car_data.hpp"

namespace fl {

class GameObject;
class Text;

class GameManager : public Behaviour {
  public:
    static GameManager* instance;

    static constexpr int kLevelReward = 500;
    static constexpr int kDoubleReward = 500;
    static constexpr int kLastLevel = 10;
    static constexpr double kLoadingDelay = 5.0;
    static constexpr int kCoinStep = 10;

    std::vector<MaterialPtr> femaleMaterials;
    std::vector<MaterialPtr> maleMaterils;
    GameObject* completepanel = nullptr;
    GameObject* Victorypanel = nullptr;
    GameObject* bgsound = nullptr;
    GameObject* muscon = nullptr;
    GameObject* muscioff = nullptr;
    GameObject* terminamusc = nullptr;
    GameObject* drvcanvas1 = nullptr;
    GameObject* DRVCANVAS = nullptr;
    GameObject* fxcam = nullptr;
    GameObject* pauseMenu = nullptr;
    GameObject* doorcam = nullptr;
    GameObject* terminacam = nullptr;
    GameObject* drvcam = nullptr;
    GameObject* ROADBUS = nullptr;
    GameObject* terminalbus = nullptr;
    GameObject* loadingPanel = nullptr;
    GameObject* settingpanel = nullptr;
    GameObject* instructionpanel = nullptr;
    Text* instruction = nullptr;
    Text* totalCoins = nullptr;
    Text* EANTTEXT = nullptr;
    Text* coinCounterText = nullptr;
    int earnedCoins = 0;
    bool countingCoins = false;
    GameObject* reward2x = nullptr;
    std::shared_ptr<CarData> carData;

    // Wired in the scene but used by nothing.
    GameObject* startbn = nullptr;
    GameObject* sotpoint9 = nullptr;
    GameObject* l1cam = nullptr;
    GameObject* nextbtnfailpanel = nullptr;
    GameObject* busterminal = nullptr;
    GameObject* ActiveVehicle = nullptr;
    int currentSing = 0;

    // Button handlers.
    void OK();
    void steering();
    void Touch();
    void gyro();
    void complete();
    void next();
    void skiplevel();
    void Levelskiped();
    void pause();
    void resume();
    void restart();
    void home();
    void settting();
    void settingback();
    void musicoff();
    void musicon();
    void DoubleReward();
    void watchvidoadd();

    // The scene object wired under a field name (scripts address references by name).
    GameObject* ref(std::string_view field) const;

    void awake() override;
    void start() override;
    void on_destroy() override;

  private:
    Routine UpdateCoinCounter();
    Routine loadinggg();
    Routine loaddd();
    // `log_level`: the level reached by "next" goes to the log; a skip loads silently.
    void advance_level(bool log_level);
    void set_music_volume(float v);
    void request_rewarded_ad();
};

}  // namespace fl
