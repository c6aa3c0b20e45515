/*
 * Decides what a call of the program does and carries it out: a data tool, a run without a window
 * or a game in a window. The asset folder is taken out of the arguments first, then the first
 * remaining word may pick a tool, and otherwise the arguments become options for a run. Both kinds
 * of run share the same steps: build a runtime, install ads, check and load a scene, step frames,
 * then save what is pending. Each step reports its own failure on standard error, and its number
 * becomes the exit code: 2 for a wrong call, 1 for a failure.
 */
#include "command_line.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "analytics_command.hpp"
#include "engine/assets.hpp"
#include "engine/event_printer.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "prefs_command.hpp"
#include "save_command.hpp"
#include "scene_command.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/scene_files.hpp"
#include "state/catalogue.hpp"
#include "state/catalogue_error.hpp"
#include "vehicle/handling_error.hpp"
#include "vehicle/handling_table.hpp"
#ifdef FARELINE_HAS_RENDER
#include "render/window_backend.hpp"
#endif

namespace fl::app {

namespace {

const char* kUsage =
    "usage: fareline [options]                 play in a window\n"
    "       fareline --headless [options]      run without a window (JSON events on stdout)\n"
    "       fareline prefs list|get KEY|set KEY INT|set-string KEY TEXT|clear [--data-dir DIR]\n"
    "       fareline save dump FILE | save new FILE\n"
    "       fareline scene dump NAME [--window] > FILE | scene check FILE\n"
    "       fareline analytics report [--data-dir DIR]... [--html FILE] | analytics export "
    "[--data-dir DIR]...\n"
    "options:\n"
    "  --data-dir DIR     data folder (default: the per-user data folder)\n"
    "  --scene NAME       start in this scene instead of the first one\n"
    "  --frames N         stop after N frames\n"
    "  --seconds S        stop after S seconds of game time (headless)\n"
    "  --autoplay         let the bot play as a player would\n"
    "  --watch-ads        the bot also watches every rewarded video it is offered\n"
    "  --guided           with --autoplay: the bot drives by the route guidance alone\n"
    "  --offline          behave as if there were no internet connection\n"
    "  --log-file FILE    also write the platform log to FILE\n"
    "  --ad-network FILE  the ad network's knobs (default: ad-network.json in the data folder)\n"
    "  --assets DIR       read every asset, scenes included, from DIR (as FARELINE_ASSETS does)\n"
    "  --designer         in the window, F5 reloads the current scene from its file\n"
    "window options:\n"
    "  --size WxH         window size (default 1280x720)\n"
    "  --fullscreen       fullscreen window\n"
    "  --screenshot FILE  write a PNG of the last frame (with --frames) and exit\n"
    "  --script FILE      replay timed clicks and key presses\n"
    "  --bench-frames N   draw N frames as fast as possible and print the frame times\n"
    "  --bench-from F     time only frames F to N (the drive after a level's opening)\n"
    "  --fixed-step S     advance S seconds of game time per frame\n"
    "  --gles             use an OpenGL ES 3.0 context\n"
    "  --no-vsync, --mute, --offscreen\n"
    "  --version, --help\n";

// Accepts a number that fills the whole string: "12" passes, while "12x" stops after two of its
// three characters and fails. Text without a number, or a value too large for long long, makes
// stoll throw and gives false. On failure out may already have changed, as it has for "12x".
bool parse_number(const std::string& s, long long& out) {
    try {
        std::size_t used = 0;
        out = std::stoll(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// --assets DIR counts for every command, so it is taken before any of them reads an asset.
int take_assets_option(const std::vector<std::string>& all, std::vector<std::string>& rest) {
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] != "--assets") {
            // The other words keep their order, so a command may follow the option: "--assets d
            // save new f" leaves "save new f", and run still finds the command in first place.
            rest.push_back(all[i]);
            continue;
        }
        if (i + 1 >= all.size()) {
            std::cerr << "fareline: option --assets needs a value (see fareline --help)\n";
            return 2;
        }
        std::error_code ec;
        // The index moves on to the folder here, so the uses of all[i] below mean the folder and
        // not the option. With the error_code, a path that cannot be examined counts as no folder
        // instead of throwing.
        if (!std::filesystem::is_directory(all[++i], ec)) {
            std::cerr << "fareline: --assets: no folder '" << all[i] << "'\n";
            return 1;
        }
        set_assets_dir(all[i]);
    }
    return 0;
}

}  // namespace

// Reads the words from left to right, so a repeated option keeps its last value. Words it does not
// know are not errors here: they are collected in order, and the chosen runner decides about them.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next word as the option's value and moves the loop past it, so it is not read
        // as an option itself. The word is taken as it is, even if it starts with dashes.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--watch-ads") {
            o.watch_ads = true;
        } else if (a == "--guided") {
            o.guided = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            // Negative counts are refused because -1 in Options means that no count was given.
            // Zero is accepted.
            if (!parse_number(v, o.frames) || o.frames < 0) {
                error = "--frames needs a whole number of frames, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            o.seconds = std::strtod(v.c_str(), &end);
            // Bounded so that the frame count of either runner stays a plain int.
            constexpr double kMaxSeconds = std::numeric_limits<int>::max() / 60;
            // The comparisons are negated so that "nan", which strtod accepts, is refused too:
            // each comparison with it is false. "inf" fails the upper bound. The empty string
            // needs its own test, since there *end is already the terminator. The bound is
            // 2147483647 / 60 = 35791394 whole seconds, and 60 frames for each gives 2147483640,
            // which still fits an int.
            if (v.empty() || *end || !(o.seconds >= 0) || !(o.seconds <= kMaxSeconds)) {
                error = "--seconds needs a number of seconds up to " +
                        std::to_string(static_cast<long long>(kMaxSeconds)) + ", got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(o.data_dir)) return std::nullopt;
        } else if (a == "--log-file") {
            if (!value(o.log_file)) return std::nullopt;
        } else if (a == "--ad-network") {
            if (!value(o.ad_network)) return std::nullopt;
        } else if (a == "--designer") {
            o.designer = true;
        } else {
            // Window settings are the window backend's to read (and to refuse).
            o.window_args.push_back(a);
        }
    }
    // A reload on a key is for a person at the window: a bot's run stays as it was built.
    if (o.designer && (o.headless || o.autoplay)) {
        error = "--designer is for a window played by a person, not with --headless or --autoplay";
        return std::nullopt;
    }
    // Tested after the loop, so the two options may come in either order.
    if (o.guided && !o.autoplay) {
        error = "--guided is a way for the bot to drive: use it with --autoplay";
        return std::nullopt;
    }
    return o;
}

int run_headless(const Options& o);
// Defined twice below, once for a build with the window backend and once without, so run can call
// it without a condition of its own.
int run_window(const Options& o);

// Help, version and the tools are recognised as the first remaining word and return before the
// game's options are parsed. They therefore do not pass the checks of data folder, catalogue and
// handling table further down, which guard the two runners.
int run(const std::vector<std::string>& all_args) {
    std::vector<std::string> args;
    if (int rc = take_assets_option(all_args, args)) return rc;
    if (!args.empty()) {
        if (args[0] == "--help" || args[0] == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (args[0] == "--version") {
            std::cout << "fareline " << FARELINE_VERSION << "\n";
            return 0;
        }
        if (args[0] == "prefs") return run_prefs_command({args.begin() + 1, args.end()});
        if (args[0] == "analytics") return run_analytics_command({args.begin() + 1, args.end()});
        if (args[0] == "save") {
            return run_save_command({args.begin() + 1, args.end()});
        }
        if (args[0] == "scene") return run_scene_command({args.begin() + 1, args.end()});
    }
    std::string error;
    auto o = parse_options(args, error);
    if (!o) {
        std::cerr << "fareline: " << error << " (see fareline --help)\n";
        return 2;
    }
    // A data folder that cannot hold the game's files is bad input, not a run without saving.
    if (std::string why; !Application::prepare_data_dir(
            o->data_dir.empty() ? Application::default_data_dir() : o->data_dir, why)) {
        std::cerr << "fareline: " << why << "\n";
        return 1;
    }
    // A broken authored catalogue or handling table stops the game before anything opens.
    try {
        const std::size_t taxis = Catalogue::shared()->cars.size();
        // The handling table is checked against the number of cars in the catalogue, so the
        // catalogue has to be read first.
        HandlingTable::shared().require_taxis(taxis);
    } catch (const CatalogueError& e) {
        std::cerr << "fareline: " << e.what() << "\n";
        return 1;
    } catch (const HandlingError& e) {
        std::cerr << "fareline: " << e.what() << "\n";
        return 1;
    }
    return o->headless ? run_headless(*o) : run_window(*o);
}

// Sets up a runtime the way both the window and the headless runner use it.
std::unique_ptr<Runtime> make_runtime(const Options& o, bool headless, std::ofstream& log_file) {
    RuntimeOptions ro;
    ro.data_dir = o.data_dir;
    ro.headless = headless;
    auto rt = std::make_unique<Runtime>(ro);
    // Set before the callers install ads and load a scene, so both start with the connection
    // already off.
    if (o.offline) rt->app().set_internet_reachable(false);
    if (!o.log_file.empty()) {
        log_file.open(o.log_file, std::ios::app);
        if (!log_file) {
            // A log file that does not open is reported but does not stop the run, which goes on
            // without this sink.
            rt->log().error("cannot open log file " + o.log_file);
        } else {
            // The sink keeps a reference to the caller's stream, so the stream must outlive the
            // runtime. Both runners declare log_file before rt, which makes it the later of the
            // two to be destroyed. Swapping them would leave the sink with a dead stream.
            rt->log().add_sink([&log_file](LogLevel lv, const std::string& text) {
                log_file << "[" << to_string(lv) << "] " << text << "\n";
                // Flushed after each entry, so the lines written so far are in the file even if
                // the run ends abruptly.
                log_file.flush();
            });
        }
    }
    register_game_scenes(rt->scenes());
    return rt;
}

// A run whose progress could not all be saved has not succeeded, whatever the game did.
int unsaved_fails(Runtime& rt, int rc) {
    if (rt.prefs().pending_writes() == 0) return rc;
    // Gives the pending changes a last chance to be written. If that works, the run keeps its own
    // result.
    const auto r = rt.prefs().flush();
    if (r) return rc;
    std::cerr << "fareline: preference changes could not be saved: " << r.error << "\n";
    // Reported once here; closing the store must not wait for the same lock again.
    rt.prefs().drop_pending();
    // A run that had already failed keeps its code: 2 stays 2, while 0 becomes 1.
    return rc == 0 ? 1 : rc;
}

// Checks the scene files, loads the starting scene and then sets up the bot if one was asked for.
// A result other than 0 is the exit code, and both runners return it at once without stepping a
// frame.
int start_scene(Runtime& rt, const Options& o) {
    // A broken scene file stops the game before anything opens, as a broken catalogue does.
    // The first scene's file, read for the check, is built from as it is.
    const std::string first = !o.scene.empty()                ? o.scene
                              : rt.scenes().scene_count() > 0 ? rt.scenes().name_of(0)
                                                              : std::string();
    if (std::string why; !SceneFiles::check_all(rt, why, first)) {
        std::cerr << "fareline: " << why << "\n";
        return 1;
    }
    if (o.designer) SceneFiles::install_reload_key(rt);
    if (!o.scene.empty()) {
        // Looked up by name before loading, since a negative index means that no such scene is
        // registered.
        if (rt.scenes().index_of(o.scene) < 0) {
            std::cerr << "fareline: no scene named '" << o.scene << "'\n";
            return 1;
        }
        rt.scenes().load(o.scene);
    } else {
        rt.scenes().load(0);
    }
    // Installed after the load, so the starting scene is in place when the bot is chosen. A false
    // result counts as a wrong call, hence 2 and not 1.
    if (o.autoplay && !install_autoplay(rt, o.watch_ads, o.guided)) {
        std::cerr << "fareline: --autoplay has no bot for the scene '" << o.scene << "'\n";
        return 2;
    }
    return 0;
}

int run_headless(const Options& o) {
    // No window backend reads the leftover words in this run, so the first one is refused. A
    // misspelt option ends here too.
    if (!o.window_args.empty()) {
        std::cerr << "fareline: '" << o.window_args.front()
                  << "' is not an option of a headless run (see fareline --help)\n";
        return 2;
    }
    std::ofstream log_file;
    auto rt = make_runtime(o, true, log_file);
    // Attached before start_scene, so events raised while the first scene loads can be printed as
    // well.
    EventPrinter::attach(*rt, std::cout);
    // Held in a variable until the run ends. It is declared after rt and is therefore destroyed
    // before it.
    auto ads = MobileAds::install(*rt, o.ad_network);
    if (int rc = start_scene(*rt, o)) return rc;
    const double step = 1.0 / 60.0;
    long long frames = o.frames;
    // An explicit --frames wins over --seconds. Part of a frame counts as a whole one: 0.51 s at
    // 60 frames a second is 30.6, so 31 frames are run.
    if (frames < 0 && o.seconds >= 0) frames = static_cast<long long>(std::ceil(o.seconds / step));
    // Without a limit or a bot, the run lasts 600 frames, which is ten seconds of game time.
    if (frames < 0 && !o.autoplay) frames = 600;
    // Autoplay runs until the bot ends the run; a budget keeps a stuck run from hanging.
    if (frames < 0) frames = 60LL * 60 * 60;
    // Stops at the limit or as soon as something in the game asks to quit. With the autoplay
    // budget, that is at most 216000 frames, or one hour of game time.
    for (long long i = 0; i < frames && !rt->quitting(); ++i) rt->frame(step);
    // Under autoplay, running out of frames before the run has quit is a failure, since the bot
    // did not finish. Without autoplay, reaching the limit is the normal end and gives 0.
    return unsaved_fails(*rt, rt->quitting() ? autoplay_exit_code(*rt) : (o.autoplay ? 1 : 0));
}

#ifdef FARELINE_HAS_RENDER
int run_window(const Options& o) {
    render::WindowOptions wo;
    std::vector<std::string> rest;
    std::string error;
    // The backend's parser takes the words it knows and hands back the others in rest. Nothing is
    // left to read those, so the first one is refused below.
    if (!render::WindowOptions::parse(o.window_args, wo, rest, error)) {
        std::cerr << "fareline: " << error << " (see fareline --help)\n";
        return 2;
    }
    if (!rest.empty()) {
        std::cerr << "fareline: unknown option '" << rest.front() << "' (see fareline --help)\n";
        return 2;
    }
    // The count is held as a long long but the window takes an int, so a larger value is refused
    // instead of being cut short by the cast.
    if (o.frames > std::numeric_limits<int>::max()) {
        std::cerr << "fareline: --frames of a window run is at most "
                  << std::numeric_limits<int>::max() << " (see fareline --help)\n";
        return 2;
    }
    if (o.frames > 0) wo.frames = static_cast<int>(o.frames);
    // Runs after the line for --frames, so --seconds wins when both are given. Zero for either
    // leaves the count as the window parser set it.
    if (o.seconds > 0) wo.frames = static_cast<int>(std::ceil(o.seconds * 60));
    if (wo.bench_frames > 0) wo.allow_offscreen = true;
    render::WindowBackend backend;
    // Opened before the runtime is built, so a window that cannot be had ends the run early, and
    // the real size is known before a scene is loaded.
    if (backend.open(wo, error) != render::WindowBackend::Status::Ok) {
        std::cerr << "fareline: " << error << "\n";
        return 1;
    }
    std::ofstream log_file;
    auto rt = make_runtime(o, false, log_file);
    rt->app().set_screen_size(backend.width(), backend.height());
    auto ads = MobileAds::install(*rt, o.ad_network);
    if (int rc = start_scene(*rt, o)) return rc;
    int rc = backend.run(*rt);
    // The bot's verdict replaces the result only if the backend ended well and the game asked to
    // quit. A backend failure keeps its own code, and a window closed by its frame limit is no
    // failure here, unlike in a headless run.
    if (rc == 0 && o.autoplay && rt->quitting()) rc = autoplay_exit_code(*rt);
    return unsaved_fails(*rt, rc);
}
#else
// Stands in when the build has no window backend. Leftover words are refused first, so a mistyped
// option gives 2 as it does elsewhere, not the 1 for the absent window.
int run_window(const Options& o) {
    if (!o.window_args.empty()) {
        std::cerr << "fareline: unknown option '" << o.window_args.front()
                  << "' (see fareline --help)\n";
        return 2;
    }
    std::cerr << "fareline: this build has no window backend; use --headless\n";
    return 1;
}
#endif

}  // namespace fl::app
