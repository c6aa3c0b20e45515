/*
 * Keeps the shop's labels in step with the taxi on show. The first update() wraps the choice
 * buttons as items, and each update() then rewrites the taxi's name and every item that has a
 * matching part; open() and close_chooser() swap the category row for a chooser and back.
 */
#include "scenes/showroom_shop.hpp"

#include <cctype>
#include <string>

#include "engine/game_object.hpp"
#include "engine/text.hpp"
#include "garage/vehicle_selection.hpp"

namespace fl {

namespace {

std::string upper(std::string s) {
    // The cast matters: toupper() is undefined for negative values, which a plain char can hold.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::size_t part_count(const Car& c, std::size_t kind) {
    switch (kind) {
        case 0:
            return c.colors.size();
        case 1:
            return c.rims.size();
        case 2:
            return c.decals.size();
        default:
            return c.roofBoards.size();
    }
}

}  // namespace

void ShowroomShop::open(std::size_t kind) {
    if (GameObject* c = choosers[kind]) c->set_active(true);
    if (categories) categories->set_active(false);
}

void ShowroomShop::close_chooser() {
    // Only one chooser is open at a time: the row that opens them hides while one is.
    for (GameObject* c : choosers)
        if (c && c->active_self()) c->set_active(false);
    if (categories) categories->set_active(true);
}

void ShowroomShop::update() {
    // Done on the first update rather than on creation, because the scene fills in choices after
    // adding this component.
    if (!bound_) {
        bound_ = true;
        for (std::size_t k = 0; k < kKinds; ++k)
            for (GameObject* b : choices[k])
                if (b) items_[k].push_back(PartChooserItem::of(*b, PartChooserItem::Kind(k)));
    }
    VehicleSelection* vs = showroom;
    // Covers an empty catalogue too: with no cars, index 0 is already out of range.
    if (!vs || !vs->carData || vs->currentVehicle < 0 ||
        static_cast<std::size_t>(vs->currentVehicle) >= vs->carData->cars.size())
        return;
    const Car& c = vs->carData->cars[static_cast<std::size_t>(vs->currentVehicle)];
    if (taxi_name) taxi_name->text = upper(c.name);
    for (std::size_t k = 0; k < kKinds; ++k) {
        auto& list = items_[k];
        for (std::size_t j = 0; j < list.size(); ++j) {
            // With first at 1 for decals, button 0 shows decal 1.
            const std::size_t i = j + static_cast<std::size_t>(first[k]);
            const PartChooserItem& it = list[j];
            // A file's choice that lacks a part of the item shows nothing.
            if (i >= part_count(c, k) || !it.name || !it.price || !it.mark || !it.picture) continue;
            list[j].show(*vs, vs->currentVehicle, i);
        }
    }
}

}  // namespace fl
