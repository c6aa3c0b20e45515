#pragma once
// The controller of the menu scene: main panel, settings, exit, links, the car chooser,
// the mode and level panels, and the menu's rewarded-video cash.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "frontend/links.hpp"

namespace fl {

class Button;
class Text;

class mainmenu : public Behaviour {
  public:
    // Wired in the menu scene.
    GameObject* levelPanel = nullptr;
    GameObject* bgsound = nullptr;
    GameObject* specficstart = nullptr;
    GameObject* LEFT = nullptr;
    GameObject* RIGHT = nullptr;
    GameObject* specbuy = nullptr;
    GameObject* loadingpanel = nullptr;
    GameObject* rimpanel = nullptr;
    GameObject* decalpanel = nullptr;
    GameObject* colorpanel = nullptr;
    GameObject* signpanel = nullptr;
    GameObject* mainpanel = nullptr;
    GameObject* purchaseWarning = nullptr;
    GameObject* scorbar = nullptr;
    GameObject* exittPanel = nullptr;
    GameObject* garagepanel = nullptr;
    GameObject* settingPanel = nullptr;
    GameObject* selectBtn = nullptr;
    GameObject* purchaseBtn = nullptr;
    GameObject* modepanel = nullptr;
    std::vector<GameObject*> Cars;
    std::vector<GameObject*> music;  // 0 shown while the music is off, 1 while it is on
    std::vector<GameObject*> locks;  // entry i covers level i + 2
    std::vector<GameObject*> specifpanels;
    std::vector<GameObject*> levels;  // entry k belongs to level k + 1
    Text* Text1 = nullptr;
    std::int32_t currentCar = 0;
    Text* coin_collect = nullptr;
    std::vector<Button*> Customizebuttons;

    // Declared by the menu's authors and wired by nobody; kept so scenes can carry them.
    GameObject* musicimag = nullptr;
    GameObject* lights = nullptr;
    GameObject* MATTEXT = nullptr;
    GameObject* car = nullptr;
    GameObject* levelpanel1 = nullptr;
    GameObject* levlpanel2 = nullptr;
    GameObject* soundo = nullptr;
    GameObject* changeMaterialButton = nullptr;
    bool isCarsPurchased = false;
    float vloume = 0;

    // The build's addresses (store, developer, privacy, promotions).
    Links links;

    static mainmenu* Instance;
    static std::int32_t ActiveCar;

    // The chooser's price table: four cars, all free.
    static constexpr std::array<std::int32_t, 4> carPrices{0, 0, 0, 0};
    // The story's level buttons pass 1 to 10.
    static constexpr int kFirstLevel = 1, kLastLevel = 10;

    void awake() override;
    void start() override;
    void on_destroy() override;

    // Main panel and its sub-panels.
    void play();
    void garage();
    void garageback();
    void exit();
    void no();
    void yes();
    void settting();
    void settinback();
    void MODEBACK();
    void back();
    void citymode();
    void MODESTART();
    void levelback();
    void selectLevel(std::int32_t levelNumber);
    void musicon();
    void musicoff();
    void Steering();
    void leftright();
    void Touch();
    void RateUs();
    void privacy();
    void more();
    void promo1();
    void promo2();
    void DoubleReward();
    // The reward of the menu's rewarded video.
    void watchvidoadd();

    // Car chooser.
    void nextCar();
    void previousCar();
    void purchaseCar();
    void selectCar();
    void rims();
    void decals();
    void signs();
    void colour();
    void closecoloer(std::int32_t y);
    // Close button of the not-enough-cash notice: back to the chooser.
    void closePurchaseWarning();

    Routine levelpanelShow();
    Routine loaddding();
    void waitlevel();

  private:
    void currentCarStatus();
    void showPrice();
    std::int32_t _price() const;
    void OpenLevelPanel();
    void show_cash(std::int32_t cash);
    void set_volume(float v);
    void open(const std::string& url);
    template <class F>
    void handler(const char* name, F&& body);
};

}  // namespace fl
