#include "prefs_command.hpp"

#include <climits>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "engine/application.hpp"
#include "engine/log.hpp"
#include "engine/preference_store.hpp"

namespace fl::app {

namespace {
int usage(const std::string& why) {
    std::cerr << "fareline prefs: " << why
              << " (usage: fareline prefs list|get KEY|set KEY INT|set-string KEY TEXT|clear "
                 "[--data-dir DIR])\n";
    return 2;
}
}  // namespace

int run_prefs_command(const std::vector<std::string>& in) {
    std::vector<std::string> args;
    std::string dir;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == "--data-dir") {
            if (i + 1 >= in.size()) return usage("--data-dir needs a folder");
            dir = in[++i];
        } else {
            args.push_back(in[i]);
        }
    }
    if (args.empty()) return usage("missing action");
    if (dir.empty()) dir = Application::default_data_dir();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    Log log;
    PreferenceStore store(dir + "/prefs.sqlite3", log);
    if (!store.persistent()) {
        std::cerr << "fareline prefs: cannot use the preference store in " << dir << "\n";
        return 1;
    }
    const std::string& verb = args[0];
    auto need = [&](std::size_t n) { return args.size() == n; };
    if (verb == "list" && need(1)) {
        nlohmann::json out = nlohmann::json::object();
        for (auto& [k, v] : store.entries()) {
            if (auto* i = std::get_if<std::int32_t>(&v)) {
                out[k] = *i;
            } else {
                out[k] = std::get<std::string>(v);
            }
        }
        std::cout << out.dump(2) << "\n";
        return 0;
    }
    if (verb == "get" && need(2)) {
        if (!store.has_key(args[1])) {
            std::cout << "0\n";  // absent keys read as 0 / ""
            return 0;
        }
        auto s = store.get_string(args[1], "\x01");
        if (s != "\x01") {
            std::cout << s << "\n";
        } else {
            std::cout << store.get_int(args[1]) << "\n";
        }
        return 0;
    }
    if (verb == "set" && need(3)) {
        long long v = 0;
        std::size_t used = 0;
        try {
            v = std::stoll(args[2], &used);
        } catch (...) {
            used = 0;
        }
        if (used != args[2].size() || args[2].empty() || v < INT32_MIN || v > INT32_MAX) {
            std::cerr << "fareline prefs: '" << args[2] << "' is not a 32-bit integer\n";
            return 1;
        }
        store.set_int(args[1], static_cast<std::int32_t>(v));
        return 0;
    }
    if (verb == "set-string" && need(3)) {
        store.set_string(args[1], args[2]);
        return 0;
    }
    if (verb == "clear" && need(1)) {
        store.delete_all();
        return 0;
    }
    return usage("bad arguments for '" + verb + "'");
}

}  // namespace fl::app
