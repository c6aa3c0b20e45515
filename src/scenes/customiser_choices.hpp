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

    void add(PartChooserItem item, PartChooserItem::Kind kind, std::int32_t index,
             std::string name);
    void update() override;

  private:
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
