#pragma once
#include <iostream>
#include <string>
#include <vector>

namespace fl::app {

// `fareline scene dump NAME`: the scene as it is built now, as a scene file on stdout.
// `fareline scene check FILE`: whether a scene file would be read (0) or refused (1).
int run_scene_command(std::vector<std::string> args, std::ostream& out = std::cout,
                      std::ostream& err = std::cerr);

}  // namespace fl::app
