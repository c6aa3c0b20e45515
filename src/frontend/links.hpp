#pragma once
// The addresses the front end opens: this game's store page, the maker's developer page,
// its privacy policy and the promoted games. They are settings of the build, kept in
// assets/links.json, never texts of the code.
#include <array>
#include <string>

namespace fl {

class Log;

class Links {
  public:
    struct Game {
        std::string title;
        std::string url;
    };

    std::string store_app_prefix;  // the platform's prefix for an app's store page
    std::string application_id;
    std::string developer_page;
    std::string privacy_policy;
    std::array<Game, 5> promotions;
    std::array<int, 2> menu_promotions{0, 1};  // the menu's own two promotion buttons

    // The rating page always belongs to the installed game.
    std::string rate_page() const;
    const Game& menu_promotion(int which) const;

    // Reads a links file; anything missing or not an https / market address stays empty
    // and is logged, so a broken file never opens a wrong page.
    static Links load(const std::string& path, Log& log);
    // assets/links.json, read once per run.
    static const Links& build(Log& log);
};

}  // namespace fl
