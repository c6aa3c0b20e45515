#pragma once
// The menu garage's part choices, one panel's worth: each shows the part (a paint swatch, or
// the display car's own wheel, the car itself or its roof sign wearing it), its price from the
// customiser's tables and whether the car on show owns it. It sits on the panel, so it costs
// nothing while the panel is closed.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/behaviour.hpp"
#include "scenes/part_chooser_item.hpp"

namespace fl {

class carcustems;

class CustomiserChoices : public Behaviour {
  public:
    carcustems* garage = nullptr;

    void update() override;

    // A choice as a scene file names it: its button (which holds the Picture, Label, Mark and
    // Price a chooser item has, see PartChooserItem::of), the kind and number of its part, its
    // name.
    struct Named {
        GameObject* button = nullptr;
        PartChooserItem::Kind kind = PartChooserItem::Kind::Paint;
        std::int32_t index = 0;
        std::string name;
    };
    std::vector<Named> named() const;
    // Adds the choice of `n.button`'s parts; false when the button lacks one.
    bool add(const Named& n);

  private:
    void add(PartChooserItem item, PartChooserItem::Kind kind, std::int32_t index,
             std::string name);
    struct Choice {
        PartChooserItem item;
        PartChooserItem::Kind kind;
        std::int32_t index;
        std::string name;
        MaterialPtr with;
    };
    void bind(Choice& c, std::int32_t car);

    std::vector<Choice> choices_;
    std::int32_t car_ = -1;
};

}  // namespace fl
