#pragma once
// The first screen: the privacy panel on the very first run, then the splash picture with
// a progress bar while the next scene loads in the background.
#include <memory>
#include <string>

#include "engine/behaviour.hpp"

namespace fl {

class AsyncLoad;
class Slider;

class Splash : public Behaviour {
  public:
    std::string SceneName;
    GameObject* PrivacypolicyBg = nullptr;
    GameObject* SplashBg = nullptr;
    Slider* slider = nullptr;
    std::shared_ptr<AsyncLoad> asyn;
    // The maker's privacy page (the build's links); empty opens nothing.
    std::string privacy_url;

    void start() override;

    // Accept button.
    void LoadScene();
    // Quit button.
    void GameQuit();
    // Privacy-link button.
    void PrivacyLink();

    Routine LoadingScene(std::string scen);
};

}  // namespace fl
