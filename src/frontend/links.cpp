/*
 * Loads the link settings from a JSON file into a Links value and derives page addresses from
 * them. load copies each field separately, so one bad entry costs its own value and the rest still
 * arrive; web addresses pass through address, which drops what acceptable refuses. build keeps one
 * loaded result in a static, while rate_page and menu_promotion answer incomplete data with an
 * empty value.
 */
#include "frontend/links.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/application.hpp"
#include "engine/assets.hpp"
#include "engine/log.hpp"

namespace fl {

namespace {

bool acceptable(const std::string& url) {
    // Also one the platform will open: an address it would refuse must not be kept either.
    return (url.rfind("https://", 0) == 0 || url.rfind("market://", 0) == 0) &&
           Application::is_allowed_url(url);
}

std::string address(const nlohmann::json& j, const char* key, const std::string& where, Log& log) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) {
        log.warning(where + ": no address for '" + key + "'");
        return {};
    }
    std::string url = it->get<std::string>();
    if (!acceptable(url)) {
        log.warning(where + ": '" + key + "' is not an https or market address");
        return {};
    }
    return url;
}

}  // namespace

std::string Links::rate_page() const {
    if (store_app_prefix.empty() || application_id.empty()) return {};
    return store_app_prefix + application_id;
}

// Goes through two tables: which picks a slot of menu_promotions, and the number there picks the
// promotion. With the default {0, 1}, which = 1 gives promotions[1]. An index outside either table
// returns the static empty Game, so the reference stays valid for the caller.
const Links::Game& Links::menu_promotion(int which) const {
    static const Game none;
    if (which < 0 || which >= static_cast<int>(menu_promotions.size())) return none;
    int i = menu_promotions[static_cast<std::size_t>(which)];
    if (i < 0 || i >= static_cast<int>(promotions.size())) return none;
    return promotions[static_cast<std::size_t>(i)];
}

Links Links::load(const std::string& path, Log& log) {
    Links links;
    std::ifstream in(path);
    // With exceptions turned off, malformed text gives a discarded value that the check below
    // catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (!in || j.is_discarded() || !j.is_object()) {
        log.error(path + ": cannot read the links file");
        return links;
    }
    links.store_app_prefix = address(j, "store_app_prefix", path, log);
    if (auto it = j.find("application_id"); it != j.end() && it->is_string())
        links.application_id = it->get<std::string>();
    links.developer_page = address(j, "developer_page", path, log);
    links.privacy_policy = address(j, "privacy_policy", path, log);
    if (auto it = j.find("promotions"); it != j.end() && it->is_array()) {
        // The shorter of the file's list and the array decides: two entries leave the last three
        // games empty.
        for (std::size_t i = 0; i < links.promotions.size() && i < it->size(); ++i) {
            const auto& g = (*it)[i];
            // A skipped entry still uses up its index, so the numbers in menu_promotions keep
            // their meaning.
            if (!g.is_object()) continue;
            if (auto t = g.find("title"); t != g.end() && t->is_string())
                links.promotions[i].title = t->get<std::string>();
            links.promotions[i].url = address(g, "url", path, log);
        }
    }
    if (auto it = j.find("menu_promotions"); it != j.end() && it->is_array()) {
        for (std::size_t i = 0; i < links.menu_promotions.size() && i < it->size(); ++i)
            if ((*it)[i].is_number_integer()) links.menu_promotions[i] = (*it)[i].get<int>();
    }
    return links;
}

const Links& Links::build(Log& log) {
    static const Links links = load(asset_path("links.json"), log);
    return links;
}

}  // namespace fl
