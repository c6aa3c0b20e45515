/*
 * Reads and changes the game's saved preferences from the command line. The arguments are checked
 * in full, including the number for a set, before the store in the data folder is opened, so a
 * malformed call never gets as far as the database. Reading actions print to standard output,
 * while writing ones turn the store's result into the exit code. A wrong call gives 2; a bad
 * number, folder or store gives 1.
 */
#include "prefs_command.hpp"

#include <climits>
#include <filesystem>
#include <iostream>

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

// The folder option may stand anywhere, even between an action and its key. It is taken out first,
// so the counts below see just the action and its operands. The last folder given wins.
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
    std::string why;
    if (!Application::prepare_data_dir(dir, why)) {
        std::cerr << "fareline prefs: " << why << "\n";
        return 1;
    }
    const std::string& verb = args[0];
    auto need = [&](std::size_t n) { return args.size() == n; };
    const bool known = (verb == "list" && need(1)) || (verb == "get" && need(2)) ||
                       (verb == "set" && need(3)) || (verb == "set-string" && need(3)) ||
                       (verb == "clear" && need(1));
    if (!known) return usage("bad arguments for '" + verb + "'");
    std::int32_t number = 0;
    if (verb == "set") {
        // Wider than the stored type, so a value just outside the range can be seen and refused:
        // 2147483648 parses here but exceeds INT32_MAX.
        long long v = 0;
        std::size_t used = 0;
        try {
            v = std::stoll(args[2], &used);
        } catch (...) {
            used = 0;
        }
        // Comparing lengths refuses trailing text such as "5x". After an exception used is 0,
        // which differs from the length of any text but the empty one, so that needs its own test.
        if (used != args[2].size() || args[2].empty() || v < INT32_MIN || v > INT32_MAX) {
            std::cerr << "fareline prefs: '" << args[2] << "' is not a 32-bit integer\n";
            return 1;
        }
        number = static_cast<std::int32_t>(v);
    }
    Log log;
    const bool writes = verb == "set" || verb == "set-string" || verb == "clear";
    PreferenceStore store(dir + "/prefs.sqlite3", log);
    // A store that could only be read still answers list and get; nothing may be lost by a
    // write that is reported as done.
    if (store.mode() == PreferenceStore::Mode::Unavailable || (writes && !store.persistent())) {
        std::cerr << "fareline prefs: cannot " << (writes ? "write" : "read")
                  << " the preference store in " << dir << ": " << store.problem() << "\n";
        return 1;
    }
    // Turns the result of a write into an exit code, for the three writing actions alike.
    auto done = [&](const PreferenceStore::Result& r) {
        if (r) return 0;
        // Reported as failed, so it must not be written behind the caller's back on close.
        store.drop_pending();
        std::cerr << "fareline prefs: write failed: " << r.error << "\n";
        return 1;
    };
    if (verb == "list") {
        std::cout << store.to_json(2) << "\n";
        return 0;
    }
    if (verb == "get") {
        const auto* v = store.find(args[1]);
        if (!v) {
            std::cout << "0\n";  // absent keys read as 0 / ""
        } else if (auto* i = std::get_if<std::int32_t>(v)) {
            // A value holds either a 32-bit integer or a string, so what is not an integer is read
            // as a string below.
            std::cout << *i << "\n";
        } else {
            std::cout << std::get<std::string>(*v) << "\n";
        }
        return 0;
    }
    if (verb == "set") return done(store.set_int(args[1], number));
    if (verb == "set-string") return done(store.set_string(args[1], args[2]));
    // The earlier check let five actions through and four have returned by now, so this is clear.
    return done(store.delete_all());
}

}  // namespace fl::app
