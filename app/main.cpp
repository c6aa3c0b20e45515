// fareline: the game, its headless runner and its data-folder tools.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "command_line.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return fl::app::run(args);
}
