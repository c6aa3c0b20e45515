#pragma once
// A small card that shows how the taxi on show drives, as five bars read from the handling
// table: speed, acceleration, brakes, grip and steering. It follows whichever taxi the
// screen shows, through `taxi_on_show`.
#include <array>
#include <functional>

#include "engine/behaviour.hpp"

namespace fl {

class Image;
class VehicleSelection;
class mainmenu;

class HandlingBars : public Behaviour {
  public:
    static constexpr std::size_t kBars = 5;

    // How full bar `bar` is for the taxi at `position` (a tenth at least, so that every
    // taxi shows something); 0 for a position the table does not have.
    static float level(std::size_t position, std::size_t bar);

    std::function<int()> taxi_on_show;
    // Whose taxi on show the bars follow, as a scene file names it: the menu's chooser (its
    // currentCar) or the showroom (its currentVehicle).
    void follow(mainmenu* chooser);
    void follow(VehicleSelection* showroom);
    Behaviour* follows() const { return follows_; }
    std::array<Image*, kBars> fills{};

    void update() override;

  private:
    int shown_ = -1;
    Behaviour* follows_ = nullptr;
};

}  // namespace fl
