/*
 * Shows a save file as JSON, or writes a fresh one from the authored catalogue. Both directions go
 * through the same codec, so a new file can be read back with a dump. Output and errors go to the
 * streams passed in, and the helpers return the exit code directly.
 */
#include "save_command.hpp"

#include <exception>

#include "engine/assets.hpp"
#include "nrbf/nrbf_error.hpp"
#include "state/atomic_file.hpp"
#include "state/catalogue.hpp"
#include "state/save_data.hpp"
#include "state/save_data_codec.hpp"
#include "state/save_load.hpp"

namespace fl::app {

namespace {

int usage(std::ostream& err, const std::string& why) {
    err << "fareline save: " << why << " (usage: fareline save dump FILE | save new FILE)\n";
    return 2;
}

int fail(std::ostream& err, const std::string& why) {
    err << "fareline save: " << why << "\n";
    return 1;
}

int dump(const std::string& path, std::ostream& out, std::ostream& err) {
    std::vector<std::uint8_t> bytes;
    try {
        // The size limit is the one the save loader declares, so a file over it is refused here as
        // well.
        bytes = AtomicFile::read(path, SaveLoad::kMaxFileBytes);
    } catch (const std::exception& e) {
        return fail(err, e.what());
    }
    try {
        // One member per line keeps a whole record readable on one screen.
        const auto json = SaveDataCodec::to_json(SaveDataCodec::decode(bytes));
        // The text is built completely before it is printed, so a file that fails to decode leaves
        // nothing on out. The separator goes in front of each member, which avoids a comma after
        // the last one.
        std::string text = "{";
        for (auto it = json.begin(); it != json.end(); ++it) {
            text += it == json.begin() ? "\n  " : ",\n  ";
            // The key is dumped as JSON too, which adds its quotes and escapes.
            text += nlohmann::json(it.key()).dump() + ": " + it.value().dump();
        }
        out << text << "\n}\n";
    } catch (const NrbfError& e) {
        return fail(err, path + ": not a save file: " + e.what());
    }
    return 0;
}

int write_new(const std::string& path, std::ostream& err) {
    try {
        const auto catalogue = Catalogue::load_file(asset_path(std::string(Catalogue::kFileName)));
        // Asked before the file is touched, so a catalogue that does not fit a save leaves an
        // existing file at this path as it was. The same holds if encoding throws, because it
        // finishes before replace is called.
        if (auto why = SaveData::cannot_hold(*catalogue)) return fail(err, *why);
        AtomicFile::replace(path, SaveDataCodec::encode(SaveData::capture(*catalogue)));
    } catch (const std::exception& e) {
        return fail(err, e.what());
    }
    return 0;
}

}  // namespace

int run_save_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return usage(err, "missing action");
    const std::string& verb = args[0];
    if (verb != "dump" && verb != "new") return usage(err, "unknown action \"" + verb + "\"");
    if (args.size() != 2) return usage(err, verb + " needs exactly one FILE");
    return verb == "dump" ? dump(args[1], out, err) : write_new(args[1], err);
}

}  // namespace fl::app
