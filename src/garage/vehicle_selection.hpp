#pragma once
// The showroom: step through the catalogue's taxis, buy them with the showroom's own
// balance, and try, buy or put back paint, rims, decals and roof boards on an owned one.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/material.hpp"
#include "state/car_data.hpp"

namespace fl {

class Button;
class MeshRenderer;
class Text;

class VehicleSelection : public Behaviour {
  public:
    std::int32_t currentVehicle = 0;
    std::vector<MeshRenderer*> vehicleBody;
    std::vector<MaterialPtr> carMats;
    std::vector<MaterialPtr> wheelsMats;
    std::vector<GameObject*> roofBoardsCar1;
    std::vector<GameObject*> roofBoardsCar2;
    std::vector<GameObject*> roofBoardsCar3;
    std::vector<GameObject*> roofBoardsCar4;
    std::vector<GameObject*> vehicles;
    Button* previousButton = nullptr;
    Button* nextButton = nullptr;
    Button* purchaseButton = nullptr;
    Button* colorPurchaseButton = nullptr;
    Button* rimPurchaseButton = nullptr;
    Button* boardPurchaseButton = nullptr;
    Button* decalPurchaseButton = nullptr;
    Button* playButton = nullptr;
    Text* vehiclePriceText = nullptr;
    Text* colorPrice = nullptr;
    Text* rimPriceText = nullptr;
    Text* boardPriceText = nullptr;
    Text* decalPriceText = nullptr;
    std::shared_ptr<CarData> carData;
    GameObject* customizationPanel = nullptr;
    std::int32_t testColor = 0;
    std::int32_t testRim = 0;
    std::int32_t testBoard = 0;
    std::int32_t testDecal = 0;
    float currentCoins = 0;
    Text* currentCoinsText = nullptr;

    static constexpr double kSetupDelay = 0.5;

    void on_enable() override;
    void start() override;
    void update() override;
    void on_application_quit() override;

    void NextVehicle();
    void PreviousVehicle();
    void PurchaseVehicle();
    void SetupVehicleData();
    void VehicleShowUpdate();
    void UpdatePurchaseAndPlayButton();
    void VehiclePriceUpdate();

    void UpdateVehicleColor(std::int32_t index);
    void UpdateWheels(std::int32_t index);
    void UpdateDecal(std::int32_t index);
    void UpdateBoard(std::int32_t index);
    void PurchaseColor();
    void PurchaseRim();
    void PurchaseDecal();
    void PurchaseBoard();
    void CancelColorPurchase();
    void CancelWheelsPurchase();
    void CancelDecalPurchase();
    void CancelBoardPurchase();

    // What quitting does: put back every unbought preview, then save. The scene's play and
    // back buttons run it too before they leave, so nothing depends on a quit arriving.
    void undo_previews_and_save();

    // The part kinds of the shop, in the order the quit undoes them.
    enum class Kind { Color, Rim, Board, Decal };
    // Whether the kind's purchase button is up for a part the taxi on show does not own.
    bool offering(Kind k) const;

  private:
    Car* shown_car();
    Car* car_at(std::int32_t index);
    std::vector<GameObject*>* boards_of(std::int32_t index);
    Material* body_mat(std::size_t a);
    Material* wheel_mat(std::size_t a);
    // The play button shows only for an owned taxi with no unowned part on preview.
    void show_play();
    void offer(Kind k, float price, Button* button, Text* price_text);
    void set_shown(Button* b, bool on);
    bool pay(float price, const std::string& what);
    void save();
    void warn(const std::string& what);

    std::array<bool, 4> offered_{};  // by Kind: the purchase button went up for a preview
};

}  // namespace fl
