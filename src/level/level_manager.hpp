#pragma once
// Turns the generic city into the chosen level on the gameplay scene's first frame: the
// current taxi at the level's start point, the level's own objects on, the level number shown.
// Also holds the scene objects the mission and pick-up scripts switch.
#include <string_view>
#include <vector>

#include "engine/behaviour.hpp"

namespace fl {

class GameObject;
class Text;

class LevelManager : public Behaviour {
  public:
    static LevelManager* instance;
    static int levelNumber;
    static int currentcar;  // declared, never used

    std::vector<GameObject*> levels;
    std::vector<GameObject*> startPos;
    std::vector<GameObject*> players;
    GameObject* player = nullptr;
    Text* levelno = nullptr;
    int CurrentPlayer = 0;

    // Mission and pick-up references.
    GameObject* mareezcam = nullptr;
    GameObject* level8endcam = nullptr;
    GameObject* bankgirl = nullptr;
    GameObject* banker = nullptr;
    GameObject* doctor = nullptr;
    GameObject* poepl3 = nullptr;
    GameObject* pepl1 = nullptr;
    GameObject* stoppoint5 = nullptr;
    GameObject* vipman = nullptr;
    GameObject* labou8 = nullptr;
    GameObject* PLANE = nullptr;
    GameObject* hotelcam1 = nullptr;
    GameObject* hotelcam2 = nullptr;
    GameObject* hotelitem = nullptr;
    GameObject* manpassnger1 = nullptr;
    GameObject* carsitem = nullptr;
    GameObject* passngser3 = nullptr;
    GameObject* CAMFISH4 = nullptr;
    GameObject* student5 = nullptr;
    GameObject* camf5nsh = nullptr;
    GameObject* cam4 = nullptr;
    GameObject* langra = nullptr;
    GameObject* langracam = nullptr;
    GameObject* GIRLENTERCAR = nullptr;
    GameObject* TARNCAM1 = nullptr;
    GameObject* TARNCAM2 = nullptr;
    GameObject* tarncam3 = nullptr;
    GameObject* tarncam4 = nullptr;
    GameObject* FEMEL1 = nullptr;
    GameObject* fadepanel = nullptr;
    GameObject* busdoor = nullptr;

    // Wired in the scene but used by nothing.
    GameObject* driverpos = nullptr;
    GameObject* camL4 = nullptr;
    GameObject* bus = nullptr;
    GameObject* dooropen = nullptr;
    GameObject* driverdoor = nullptr;
    GameObject* statpoint = nullptr;
    GameObject* endpoint = nullptr;

    // The scene object wired under a field name (scripts address references by name).
    GameObject* ref(std::string_view field) const;
    // Whether the stored level was one the scene has; false sends play back to the menu.
    bool level_valid() const { return level_valid_; }

    void start() override;
    void on_destroy() override;

  private:
    bool level_valid_ = false;
};

}  // namespace fl
