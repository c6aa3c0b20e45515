#pragma once
#include <string>
#include <vector>

namespace fl::app {

// fareline analytics report [--data-dir DIR]... [--html FILE]
// fareline analytics export [--data-dir DIR]...
int run_analytics_command(const std::vector<std::string>& args);

}  // namespace fl::app
