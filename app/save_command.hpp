#pragma once
#include <iostream>
#include <string>
#include <vector>

namespace fl::app {

// fareline save dump FILE: the save record as JSON on `out`.
// fareline save new FILE: a save file of the authored catalogue.
// Exit 0 on success, 1 with one line on `err` for a bad file, 2 for a usage error.
int run_save_command(const std::vector<std::string>& args, std::ostream& out = std::cout,
                     std::ostream& err = std::cerr);

}  // namespace fl::app
