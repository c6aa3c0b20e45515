#pragma once
// The paint and parts customiser of the menu's garage: colour, wheels, decal and roof sign
// of the car on show in the chooser, bought with the menu's cash.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "engine/color.hpp"
#include "engine/material.hpp"

namespace fl {

class Text;

class carcustems : public Behaviour {
  public:
    std::int32_t CurrentMaterial = 0;
    std::int32_t CurrentTexture = 0;
    std::int32_t Currentdecal = 0;
    std::int32_t Currentsing = 0;
    std::vector<GameObject*> Cars;  // children 0 to 3 of each are its roof signs
    std::string defaultTexture;
    Color defaultColor = Color::white();
    std::vector<GameObject*> specifpanels;
    GameObject* selectBtn = nullptr;
    GameObject* purchaseBtn = nullptr;
    GameObject* decalpanel = nullptr;
    GameObject* rimpampanel = nullptr;
    GameObject* signpanl = nullptr;
    GameObject* colrpanle = nullptr;
    GameObject* purchaseWarning = nullptr;
    GameObject* levelPanell = nullptr;
    GameObject* garagepanel = nullptr;
    Text* coin_collect = nullptr;
    Text* Text1 = nullptr;
    std::vector<MaterialPtr> carMaterials;  // body material of each car
    std::vector<MaterialPtr> colorsMaterial;
    std::vector<MaterialPtr> DecalTextures;  // car c's decals are entries 2c and 2c + 1
    MaterialPtr wheelsTexture;               // shared by every car's wheels
    std::vector<std::string> _wheelstextures;
    std::string MyMaterialName;
    std::string MyTextureNames;
    std::string Mydecalsname;
    std::string mysignname;
    std::vector<std::string> playerTextures;
    std::vector<std::string> DecalTEX;
    Color initiallySelectedColor = Color::white();
    std::int32_t price = 0;

    static carcustems* Instance;
    // The open category; the chooser's category buttons set one of them.
    static bool colors;
    static bool wheeels;
    static bool decals;
    static bool signss;

    static constexpr std::array<std::int32_t, 5> colorPrices{0, 1500, 2000, 3000, 4000};
    static constexpr std::array<std::int32_t, 5> wheelPrices{0, 1500, 2000, 2500, 4000};
    // By the decal's place in its car's pair: every car's first decal costs 4000.
    static constexpr std::array<std::int32_t, 2> decalPrices{4000, 5000};
    static constexpr std::array<std::int32_t, 5> signPrices{0, 2000, 3000, 3500, 4000};

    void awake() override;
    void start() override;
    void on_destroy() override;

    void ChooseColor(std::int32_t x);
    void ChooseWheels(std::int32_t x);
    void ChooseDecal(std::int32_t x);
    void ChooseSigns(std::int32_t x);
    void purchaseCar();
    void selectCar();
    void SetDefaultColor();
    void SetDefaultRim();
    void SetDefaultSign();
    void colurclose();
    void rimclose();
    void decalclose();
    void signclose();
    void closePurchaseWarning();

    // The first entry of the car's decals in DecalTextures (cars 1 to 3 have their pairs
    // after car 0's; any other car index uses car 0's).
    static std::int32_t decal_base(std::int32_t car);

  private:
    void showPrice();
    std::int32_t _price() const;
    std::int32_t _priceWheels() const;
    std::int32_t declasprice() const;
    std::int32_t signprice() const;
    void CurrentMaterialStatus();
    void CurrentTetxureStatus();
    void CurrentDecalStatus();
    void CurrentSignStatus();
    void OpenLevelPanel();
    // Select shown and purchase hidden when the key holds 1, the other way round otherwise.
    void owned_status(const std::string& key);
    // The price of the open category; throws when its index has no price.
    bool open_category_price(std::int32_t& out) const;
    MaterialPtr& body_material();
    GameObject& car_model();
    template <class F>
    void handler(const char* name, F&& body);

    // The car each prefix above was built for, so keys come from the shared helpers.
    std::int32_t material_car_ = 0, texture_car_ = 0, decal_car_ = 0, sign_car_ = 0;
};

}  // namespace fl
