#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "state/car_data.hpp"

namespace fl {

// Where the vehicle catalogue comes from, and the one in-memory copy every holder shares (the
// save manager, the showroom and the level controller all point at the same CarData).
class Catalogue {
  public:
    static constexpr std::string_view kFileName = "vehicle_catalogue.json";

    // A fresh catalogue from JSON text; `source` names it in errors. Throws CatalogueError.
    static std::shared_ptr<CarData> parse(std::string_view json_text, const std::string& source);
    // A fresh catalogue from a file. Throws CatalogueError naming the file and the problem.
    static std::shared_ptr<CarData> load_file(const std::string& path);

    // The run's catalogue, loaded from `assets_dir` on first use and the same object after.
    static std::shared_ptr<CarData> shared(const std::string& assets_dir);
    // The same, from the game's assets folder.
    static std::shared_ptr<CarData> shared();
    // Puts a given catalogue in place (tests, tools); null forgets it so the next shared() loads.
    static void set_shared(std::shared_ptr<CarData> catalogue);

  private:
    static std::shared_ptr<CarData>& slot();
};

}  // namespace fl
