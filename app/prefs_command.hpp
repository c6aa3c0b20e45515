#pragma once
#include <string>
#include <vector>

namespace fl::app {

// fareline prefs list|get KEY|set KEY INT|set-string KEY TEXT|clear [--data-dir DIR]
int run_prefs_command(const std::vector<std::string>& args);

}  // namespace fl::app
