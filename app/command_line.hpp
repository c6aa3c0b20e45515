#pragma once
#include <optional>
#include <string>
#include <vector>

namespace fl::app {

struct Options {
    bool headless = false;
    bool autoplay = false;
    bool guided = false;  // the bot drives by the route guidance
    bool offline = false;
    bool watch_ads = false;  // the bot takes the rewarded offers
    bool designer = false;   // F5 reloads the current scene from its file
    long long frames = -1;
    double seconds = -1;
    std::string scene;
    std::string data_dir;
    std::string log_file;
    std::string ad_network;  // the ad network's knobs file
    // Everything else, for the window backend to read.
    std::vector<std::string> window_args;
};

// Parses the game's options; on error returns nullopt with a message in `error`.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);
int run(const std::vector<std::string>& args);

}  // namespace fl::app
