#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vehicle/raycast_car.hpp"

namespace fl {

// How each taxi drives, by its position in the vehicle catalogue: a designer's table beside
// the catalogue, so the catalogue's records and the save file stay as they are.
//
//   { "0": {"mass": 1400, "engineForce": 5200, "brakeForce": 11900, "grip": 1.8,
//           "topSpeed": 19.4, "steering": 0.6}, "1": {...} }
class HandlingTable {
  public:
    static constexpr std::string_view kFileName = "handling.json";

    struct Taxi {
        float mass = 0;         // kg
        float engineForce = 0;  // N at the driven wheels
        float brakeForce = 0;   // N at full brake, all wheels together
        float grip = 0;         // tyre friction
        float topSpeed = 0;     // m/s
        float steering = 0;     // wheel lock at a standstill, radians
    };

    // Throws HandlingError naming `source`, the taxi and the field.
    static HandlingTable parse(std::string_view json_text, const std::string& source);
    static HandlingTable load_file(const std::string& path);

    // The run's table, loaded from the assets folder on first use.
    static const HandlingTable& shared();
    // Puts a table in place (tests); null forgets it so the next shared() loads.
    static void set_shared(std::shared_ptr<const HandlingTable> table);

    std::size_t size() const { return taxis_.size(); }
    const Taxi& taxi(std::size_t position) const { return taxis_.at(position); }
    // The car's tuning for the taxi at `position`: the table's six values over the common
    // defaults. A position the table does not have (only a test catalogue has more taxis
    // than the authored one, since start-up checks the two agree) drives on the defaults.
    RaycastCarTuning tuning(std::size_t position) const;

    // Start-up check: one entry for each of the catalogue's `taxis`, no more, no fewer.
    void require_taxis(std::size_t taxis) const;

  private:
    std::string source_;
    std::vector<Taxi> taxis_;
};

}  // namespace fl
