/*
 * Keeps the per-level data of the ten fares: a text, the actions run as the level starts, and the
 * drop-off row. Level numbers are 1-based and the arrays 0-based, so each accessor checks the
 * range before subtracting one. Player::start() takes the first two, and Player::levelfinsh()
 * plays the drop-off row. The action tables hold vectors, so each is built on its first use and
 * then stays put, which keeps the returned pointers valid between calls.
 */
#include "level/mission_table.hpp"

#include <array>

namespace fl::missions {

using namespace act;

namespace {

// Entry i belongs to level i + 1. Too many entries fail to compile, but a missing one leaves an
// empty view at the end, which text() would return as a real mission text.
constexpr std::array<std::string_view, kLevels> kTexts = {
    "PICK UP A PASSENGER FROM THE BUS STOP AND DROP HER OFF AT HER HOME.",
    "PICK UP PASSENGER FROM THE TARN OFFICE AND DROP AT THE HOME STOP.",
    " DROP A WOMAN AT THE CHRISTMAS EVENT.",
    "PICK UP A PASSENGER FROM ACCIDENT POINT AND DROP AT THE HOSPITAL.",
    "PICK UP THE PASSENGER FROM THE RESTAURANT AND DROP THEM OFF AT THE HOME STOP.",
    "PICK UP THE PATIENT AND DROP THEM OFF AT HOME.",
    "PICK UP A PASSENGER FROM TARN AIRPORT AND DROP THEM OFF AT THE HOME STOP.",
    "PICK UP A LABORER AND DROP THEM OFF AT THE FACTORY AREA.",
    "PICK UP A FEMALE STUDENT AND DROP HER OFF AT THE UNIVERSITY.",
    "PICK A UP BANK OFFICER AND DROP AT HER HOME STOP",
};

// An empty list, as for level 3, is still a row: start_actions() returns a non-null pointer and
// perform() simply has nothing to loop over.
const std::array<ActionList, kLevels>& start_table() {
    static const std::array<ActionList, kLevels> t = {
        ActionList{on(ref("ROADBUS")), camera_off()},
        ActionList{on(ref("tarncam4"))},
        ActionList{},
        ActionList{clip(ref("langracam"), "lagra"), on(child(9)), dress_male(child(9), 9)},
        ActionList{off(ref("stoppoint5")), on(child(9))},
        ActionList{clip(ref("mareezcam"), "mareezcam3")},
        ActionList{on(child(9)), dress_male(ref("vipman"), 8), dress_male(child(9), 8)},
        ActionList{dress_male(ref("labou8"), 9)},
        ActionList{clip(ref("camf5nsh"), "cam5end"), dress_male(ref("labou8"), 9)},
        ActionList{dress_female(ref("bankgirl"), 4)},
    };
    return t;
}

// Each row switches the taxi's child 6 off and child 7 on. Only level 8 has an after_stop list;
// with its 3.5 second tableau and the 3 second victory panel, completion comes 6.5 game seconds
// after the drop.
const std::array<DropOffRow, kLevels>& drop_table() {
    static const std::array<DropOffRow, kLevels> t = {
        DropOffRow{{on(child(7)), off(child(6)), off(child(5)), on(child(8))}, {}, 5.5},
        DropOffRow{
            {off(child(9)), off(child(5)), on(child(10)), on(child(7)), off(child(6))}, {}, 5.5},
        DropOffRow{
            {on(child(8)), off(child(6)), on(child(7)), off(child(5)), dress_female(child(8), 0)},
            {},
            5.5},
        DropOffRow{{on(ref("CAMFISH4")), camera_off(), on(child(7)), off(child(6)), off(child(5))},
                   {},
                   6.5},
        DropOffRow{{on(child(10)), off(child(9)), off(child(6)), on(child(7))}, {}, 5},
        DropOffRow{
            {on(child(10)), off(child(9)), on(child(7)), off(child(6)), dress_male(child(10), 9)},
            {},
            5},
        DropOffRow{{on(child(7)), off(child(6)), off(child(5)), on(child(10)), off(child(9)),
                    dress_male(child(10), 8)},
                   {},
                   5.5},
        DropOffRow{{off(child(6)), on(child(7)), on(child(10)), dress_male(child(10), 9)},
                   {on(ref("level8endcam"))},
                   3.5},
        DropOffRow{
            {on(child(8)), off(child(5)), on(child(7)), off(child(6)), dress_female(child(8), 0)},
            {},
            5},
        DropOffRow{
            {on(child(7)), off(child(5)), off(child(6)), on(child(8)), dress_female(child(8), 4)},
            {},
            5},
    };
    return t;
}

bool in_range(int level) {
    return level >= 1 && level <= kLevels;
}

}  // namespace

std::optional<std::string_view> text(int level) {
    if (!in_range(level)) return std::nullopt;
    return kTexts[static_cast<std::size_t>(level - 1)];
}

const ActionList* start_actions(int level) {
    return in_range(level) ? &start_table()[static_cast<std::size_t>(level - 1)] : nullptr;
}

const DropOffRow* drop_off(int level) {
    return in_range(level) ? &drop_table()[static_cast<std::size_t>(level - 1)] : nullptr;
}

}  // namespace fl::missions
