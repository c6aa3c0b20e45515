/*
 * Copies purchase and fitting state between the live catalogue and the flat record that goes into
 * the save file. capture() reads the catalogue into a record and restore() writes one back, while
 * cannot_hold() and cannot_restore() are the matching checks a caller runs first, since the
 * copying functions verify nothing themselves. Per-taxi arrays cover the whole catalogue, but part
 * purchases have named fields for four taxis only, reached through tables of member pointers.
 */
#include "state/save_data.hpp"

#include <algorithm>
#include <array>

#include "state/car_data.hpp"

namespace fl {
namespace {

// Tied to the car1 to car4 fields of SaveData. Raising it without adding fields and table entries
// would leave null member pointers at the end of the tables below.
constexpr std::size_t kRecordTaxis = 4;

template <typename Part>
std::vector<bool> purchased_flags(const std::vector<Part>& parts) {
    std::vector<bool> out(parts.size());
    for (std::size_t k = 0; k < parts.size(); ++k) out[k] = parts[k].purchased;
    return out;
}

// Copies the common length only. With 5 saved flags and 7 parts, parts 0 to 4 take the saved
// value, which can also turn a true into false, and parts 5 and 6 keep what the catalogue says.
template <typename Part>
void restore_flags(std::vector<Part>& parts, const std::vector<bool>& flags) {
    const std::size_t n = std::min(parts.size(), flags.size());
    for (std::size_t k = 0; k < n; ++k) parts[k].purchased = flags[k];
}

using Flags = std::vector<bool> SaveData::*;
// Entry t belongs to taxi t, so the car1 field sits at index 0. The four tables must keep this
// order, or purchases would move to another taxi.
constexpr std::array<Flags, kRecordTaxis> kColorFlags = {
    &SaveData::car1ColorPurchase, &SaveData::car2ColorPurchase, &SaveData::car3ColorPurchase,
    &SaveData::car4ColorPurchase};
constexpr std::array<Flags, kRecordTaxis> kDecalFlags = {
    &SaveData::car1DecalPurchase, &SaveData::car2DecalPurchase, &SaveData::car3DecalPurchase,
    &SaveData::car4DecalPurchase};
constexpr std::array<Flags, kRecordTaxis> kRimFlags = {
    &SaveData::car1RimPurchase, &SaveData::car2RimPurchase, &SaveData::car3RimPurchase,
    &SaveData::car4RimPurchase};
constexpr std::array<Flags, kRecordTaxis> kBoardFlags = {
    &SaveData::car1BoardPurchase, &SaveData::car2BoardPurchase, &SaveData::car3BoardPurchase,
    &SaveData::car4BoardPurchase};

std::string count_mismatch(std::size_t taxi, const char* kind, std::size_t got, std::size_t first) {
    return "taxi " + std::to_string(taxi) + " has " + std::to_string(got) + " " + kind +
           ", taxi 0 has " + std::to_string(first);
}

// Returns a message for the caller to pass on, or nothing when the id fits. For id 5 in a list of
// 5 it says "colorId 5 of taxi 2 is outside its list of 5".
std::optional<std::string> position_problem(const char* what, std::size_t taxi, std::int32_t id,
                                            std::size_t size) {
    if (id >= 0 && static_cast<std::size_t>(id) < size) return std::nullopt;
    return std::string(what) + " " + std::to_string(id) + " of taxi " + std::to_string(taxi) +
           " is outside its list of " + std::to_string(size);
}

}  // namespace

std::optional<std::string> SaveData::cannot_hold(const CarData& catalogue) {
    // Tested first because front() below needs a taxi to exist. More than four taxis are accepted,
    // although part purchases beyond the fourth are not kept.
    if (catalogue.cars.size() < kRecordTaxis) {
        return "the save record needs at least 4 taxis, the catalogue has " +
               std::to_string(catalogue.cars.size());
    }
    const Car& first = catalogue.cars.front();
    for (std::size_t i = 1; i < catalogue.cars.size(); ++i) {
        const Car& car = catalogue.cars[i];
        if (car.colors.size() != first.colors.size())
            return count_mismatch(i, "colours", car.colors.size(), first.colors.size());
        if (car.decals.size() != first.decals.size())
            return count_mismatch(i, "decals", car.decals.size(), first.decals.size());
        if (car.rims.size() != first.rims.size())
            return count_mismatch(i, "rims", car.rims.size(), first.rims.size());
        if (car.roofBoards.size() != first.roofBoards.size())
            return count_mismatch(i, "roof boards", car.roofBoards.size(), first.roofBoards.size());
    }
    return std::nullopt;
}

// The first five arrays get one entry per taxi in catalogue order, so index i means the same taxi
// in each. The `unlocked` and `equiped` flags are not recorded.
SaveData SaveData::capture(const CarData& catalogue) {
    SaveData d;
    d.currentVehicle = catalogue.currentVehicle;
    for (const Car& car : catalogue.cars) {
        d.carColorIds.push_back(car.colorId);
        d.carDecalIds.push_back(car.decalId);
        d.carRimIds.push_back(car.rimId);
        d.carSignIds.push_back(car.signId);
        d.carCountPurchase.push_back(car.purchased);
    }
    // With fewer than four taxis the remaining part arrays stay empty, and restore_flags then
    // changes nothing for them.
    const std::size_t n = std::min(kRecordTaxis, catalogue.cars.size());
    for (std::size_t t = 0; t < n; ++t) {
        const Car& car = catalogue.cars[t];
        d.*kColorFlags[t] = purchased_flags(car.colors);
        d.*kDecalFlags[t] = purchased_flags(car.decals);
        d.*kRimFlags[t] = purchased_flags(car.rims);
        d.*kBoardFlags[t] = purchased_flags(car.roofBoards);
    }
    return d;
}

// Checks just the ids that restore() would write. Taxis beyond the end of a saved array keep their
// present id, so they are skipped, and extra saved entries are ignored. The first problem found is
// returned.
std::optional<std::string> SaveData::cannot_restore(const CarData& catalogue) const {
    const std::size_t cars = catalogue.cars.size();
    if (currentVehicle < 0 || static_cast<std::size_t>(currentVehicle) >= cars) {
        return "currentVehicle " + std::to_string(currentVehicle) + " is not one of the " +
               std::to_string(cars) + " taxis";
    }
    for (std::size_t i = 0; i < cars; ++i) {
        const Car& car = catalogue.cars[i];
        std::optional<std::string> problem;
        if (i < carColorIds.size() && !problem)
            problem = position_problem("colorId", i, carColorIds[i], car.colors.size());
        if (i < carDecalIds.size() && !problem)
            problem = position_problem("decalId", i, carDecalIds[i], car.decals.size());
        if (i < carRimIds.size() && !problem)
            problem = position_problem("rimId", i, carRimIds[i], car.rims.size());
        if (i < carSignIds.size() && !problem)
            problem = position_problem("signId", i, carSignIds[i], car.roofBoards.size());
        if (problem) return problem;
    }
    return std::nullopt;
}

// Writes ids without a range check, so call cannot_restore() on the same catalogue beforehand.
// Each array is bounded by its own length, because arrays of one record may differ in length.
void SaveData::restore(CarData& catalogue) const {
    catalogue.currentVehicle = currentVehicle;
    auto& cars = catalogue.cars;
    for (std::size_t i = 0; i < cars.size() && i < carColorIds.size(); ++i)
        cars[i].colorId = carColorIds[i];
    for (std::size_t i = 0; i < cars.size() && i < carDecalIds.size(); ++i)
        cars[i].decalId = carDecalIds[i];
    for (std::size_t i = 0; i < cars.size() && i < carRimIds.size(); ++i)
        cars[i].rimId = carRimIds[i];
    for (std::size_t i = 0; i < cars.size() && i < carSignIds.size(); ++i)
        cars[i].signId = carSignIds[i];
    for (std::size_t i = 0; i < cars.size() && i < carCountPurchase.size(); ++i)
        cars[i].purchased = carCountPurchase[i];
    const std::size_t n = std::min(kRecordTaxis, cars.size());
    for (std::size_t t = 0; t < n; ++t) {
        restore_flags(cars[t].colors, this->*kColorFlags[t]);
        restore_flags(cars[t].decals, this->*kDecalFlags[t]);
        restore_flags(cars[t].rims, this->*kRimFlags[t]);
        restore_flags(cars[t].roofBoards, this->*kBoardFlags[t]);
    }
}

}  // namespace fl
