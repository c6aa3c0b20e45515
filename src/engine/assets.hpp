#pragma once
// Where the authored data files are found: $FARELINE_ASSETS, then "assets" next to the
// program or one folder up, then the source tree the program was built from.
#include <string>

namespace fl {

std::string assets_dir();
std::string asset_path(const std::string& name);
void set_assets_dir(std::string dir);

}  // namespace fl
