#include "scene_command.hpp"

#include <exception>

#include "engine/runtime.hpp"
#include "engine/scene_error.hpp"
#include "engine/scene_manager.hpp"
#include "engine/scene_writer.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/scene_files.hpp"

namespace fl::app {

namespace {

int usage(std::ostream& err, const std::string& why) {
    err << "fareline scene: " << why
        << " (usage: fareline scene dump NAME [--window] > FILE | scene check FILE)\n";
    return 2;
}

// A runtime that builds scenes and keeps nothing: no data folder, no log on stderr. As with a
// window, it also makes what only a window shows (nothing is drawn).
std::unique_ptr<Runtime> quiet_runtime(bool window) {
    auto o = RuntimeOptions::for_tests();
    o.headless = !window;
    auto rt = std::make_unique<Runtime>(o);
    register_game_scenes(rt->scenes());
    return rt;
}

}  // namespace

int run_scene_command(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    const bool window = args.size() == 3 && args[0] == "dump" && args[2] == "--window";
    if (window) args.pop_back();
    if (args.size() != 2 || (args[0] != "dump" && args[0] != "check"))
        return usage(err, args.empty() ? "what to do?" : "unknown use");
    auto rt = quiet_runtime(window);
    std::string first_error;
    rt->log().add_sink([&first_error](LogLevel lv, const std::string& text) {
        if (lv == LogLevel::Error && first_error.empty()) first_error = text;
    });
    try {
        if (args[0] == "check") {
            SceneFiles::check(*rt, args[1]);
            return 0;
        }
        if (rt->scenes().index_of(args[1]) < 0) {
            err << "fareline scene: no scene named '" << args[1] << "'\n";
            return 1;
        }
        const SceneJson j = SceneFiles::dump(*rt, args[1]);
        // A scene whose build failed (a broken file of it, a missing asset) is not written.
        if (!first_error.empty()) {
            err << "fareline scene: " << first_error << "\n";
            return 1;
        }
        out << SceneWriter::to_text(j);
        return 0;
    } catch (const std::exception& e) {
        err << "fareline scene: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace fl::app
