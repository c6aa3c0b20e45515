#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fl {

struct CarData;

// The record in the save file: the catalogue's purchase and fitting state. Members keep the
// order and names they have in the stream.
struct SaveData {
    std::int32_t currentVehicle = 0;
    std::vector<std::int32_t> carColorIds;
    std::vector<std::int32_t> carDecalIds;
    std::vector<std::int32_t> carRimIds;
    std::vector<std::int32_t> carSignIds;
    std::vector<bool> carCountPurchase;
    std::vector<bool> car1ColorPurchase;
    std::vector<bool> car2ColorPurchase;
    std::vector<bool> car3ColorPurchase;
    std::vector<bool> car4ColorPurchase;
    std::vector<bool> car1DecalPurchase;
    std::vector<bool> car2DecalPurchase;
    std::vector<bool> car3DecalPurchase;
    std::vector<bool> car4DecalPurchase;
    std::vector<bool> car1RimPurchase;
    std::vector<bool> car2RimPurchase;
    std::vector<bool> car3RimPurchase;
    std::vector<bool> car4RimPurchase;
    std::vector<bool> car1BoardPurchase;
    std::vector<bool> car2BoardPurchase;
    std::vector<bool> car3BoardPurchase;
    std::vector<bool> car4BoardPurchase;

    bool operator==(const SaveData&) const = default;

    // Why the record cannot hold this catalogue (fewer than four taxis, or taxis whose lists
    // of one part kind differ in length), or nothing when it can.
    static std::optional<std::string> cannot_hold(const CarData& catalogue);
    // The state of the catalogue as the record keeps it: ids and ownership of every taxi, part
    // purchases of the first four.
    static SaveData capture(const CarData& catalogue);
    // Why restoring would leave a fitted id or the current taxi outside its list, or nothing.
    std::optional<std::string> cannot_restore(const CarData& catalogue) const;
    // Copies the record into the catalogue. Arrays shorter than the catalogue's lists (files
    // from before taxis or parts were added) restore what they hold; the rest stays as it is.
    void restore(CarData& catalogue) const;
};

}  // namespace fl
