#pragma once
// The authored catalogue, fresh for each test.

#include <memory>
#include <string>

#include "state/catalogue.hpp"

namespace fl::test {

inline std::string assets_dir() {
    return FARELINE_SOURCE_ASSETS;
}

inline std::shared_ptr<CarData> authored_catalogue() {
    return Catalogue::load_file(assets_dir() + "/" + std::string(Catalogue::kFileName));
}

}  // namespace fl::test
