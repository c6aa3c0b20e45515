/*
 * Reads, flips and stores the left-handed choice, and after each change passes it to the driving
 * controls, the layouts and the button's label, in that order.
 */
#include "scenes/handed_setting.hpp"

#include <string>

#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "scenes/handed_layout.hpp"
#include "scenes/ui_builder.hpp"
#include "state/pref_keys.hpp"
#include "vehicle/driving_controls.hpp"

namespace fl {

void HandedSetting::start() {
    DrivingControls::set_left_handed(runtime().prefs().get_int(std::string(keys::kLeftHanded)) ==
                                     1);
    // Only after the controls are set: each layout compares itself with
    // DrivingControls::left_handed() and does nothing if they already agree.
    HandedLayout::follow_all(runtime());
    show();
}

void HandedSetting::toggle() {
    const bool left = !DrivingControls::left_handed();
    runtime().prefs().set_int(std::string(keys::kLeftHanded), left ? 1 : 0);
    DrivingControls::set_left_handed(left);
    HandedLayout::follow_all(runtime());
    show();
}

void HandedSetting::show() {
    // Without a button the choice is still loaded and applied; only the label and colour are
    // skipped.
    if (!toggle_button) return;
    const bool left = DrivingControls::left_handed();
    if (auto* img = toggle_button->object().get<Image>())
        img->color = left ? ui::style::kGreen : ui::style::kGrey;
    if (GameObject* label = toggle_button->object().find_child("Text"))
        if (auto* t = label->get<Text>()) t->text = left ? "HAND: LEFT" : "HAND: RIGHT";
}

}  // namespace fl
