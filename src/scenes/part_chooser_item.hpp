#pragma once
// One choice of a part chooser (the showroom's, the menu garage's), inside its button: a
// picture of the part on top (a swatch of the paint; the taxi's own wheel, the whole taxi or
// its roof board wearing the part), its name, then its price beside a coin or, once bought, a
// check and "OWNED".
#include <cstddef>
#include <string>

#include "engine/material.hpp"

namespace fl {

class GameObject;
class Image;
class PartPicture;
class Text;
class VehicleSelection;

class PartChooserItem {
  public:
    // In the order the shop lists its kinds.
    enum class Kind { Paint, Rim, Decal, Board };

    // The item inside `button`, found by its children's names (the scene file holds them:
    // "Picture", "Label", "Mark", "Price"; null parts where one is missing).
    static PartChooserItem of(GameObject& button, Kind kind);
    // The first object under `o` (itself included) drawn in `m`: where a part shows on a model.
    static GameObject* wearing(GameObject* o, const MaterialPtr& m);

    // Shows part `part` of the taxi at `taxi` of the showroom's catalogue.
    void show(const VehicleSelection& vs, int taxi, std::size_t part);
    // The name, and the price beside a coin or "OWNED" beside a check.
    void show_label(const std::string& label, float cost, bool owned);

    Text* name = nullptr;
    Text* price = nullptr;
    Image* mark = nullptr;                // coin, or the owned check
    Image* picture = nullptr;             // the swatch, or the tile under the part's picture
    PartPicture* part_picture = nullptr;  // none for paint

  private:
    void bind(const VehicleSelection& vs, int taxi, std::size_t part);

    Kind kind_ = Kind::Paint;
    int taxi_ = -1;
    MaterialPtr with_;
    MaterialPtr under_;
};

}  // namespace fl
