#pragma once
// The showroom's shop: the category row opens a kind's chooser (and hides itself), a
// chooser's close puts the row back, and every frame the labels follow the taxi on show:
// its name, and each choice's picture, name, price or "OWNED".
#include <array>
#include <cstdint>
#include <vector>

#include "engine/behaviour.hpp"
#include "scenes/part_chooser_item.hpp"

namespace fl {

class GameObject;
class Text;
class VehicleSelection;

class ShowroomShop : public Behaviour {
  public:
    static constexpr std::size_t kKinds = 4;  // paint, rims, decals, signs

    VehicleSelection* showroom = nullptr;
    Text* taxi_name = nullptr;
    GameObject* categories = nullptr;                      // the row of category buttons
    std::array<GameObject*, kKinds> choosers{};            // one panel per kind
    std::array<std::vector<GameObject*>, kKinds> choices;  // each chooser's choice buttons
    std::array<std::int32_t, kKinds> first{};  // the part position of a kind's first choice

    void paint() { open(0); }
    void rims() { open(1); }
    void decals() { open(2); }
    void signs() { open(3); }
    void close_chooser();

    void update() override;

  private:
    void open(std::size_t kind);

    std::array<std::vector<PartChooserItem>, kKinds> items_;
    bool bound_ = false;
};

}  // namespace fl
