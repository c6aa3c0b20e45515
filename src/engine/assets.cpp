/*
 * Resolves the folder of the data files: a folder given to set_assets_dir wins, otherwise the
 * search runs once and its result is kept for the life of the process.
 */
#include "engine/assets.hpp"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace fl {

namespace {
std::string& override_dir() {
    static std::string dir;
    return dir;
}

std::string find_dir() {
    namespace fs = std::filesystem;
    // Taken as given, without looking for the catalogue; an empty value counts as unset.
    if (const char* env = std::getenv("FARELINE_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // A program in /opt/game/bin tries /opt/game/bin/assets, /opt/game/assets, then
        // /opt/game/share/fareline/assets, and accepts a folder only if it holds the catalogue.
        for (fs::path p : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets",
                           exe.parent_path().parent_path() / "share/fareline/assets"})
            if (fs::exists(p / "vehicle_catalogue.json", ec)) return p.string();
    }
#ifdef FARELINE_SOURCE_ASSETS
    return FARELINE_SOURCE_ASSETS;
#else
    return "assets";
#endif
}
}  // namespace

void set_assets_dir(std::string dir) {
    override_dir() = std::move(dir);
}

std::string assets_dir() {
    if (!override_dir().empty()) return override_dir();
    static const std::string found = find_dir();
    return found;
}

std::string asset_path(const std::string& name) {
    return assets_dir() + "/" + name;
}

}  // namespace fl
