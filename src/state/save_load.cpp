/*
 * Moves purchase and fitting state between the shared catalogue and one binary file. Saving
 * captures the catalogue into a record, encodes it and swaps the bytes in for the old file.
 * Loading runs the other way and changes the catalogue only once the record has decoded and passed
 * its check. Errors from reading, decoding or replacing the file are caught and logged, and only
 * the private write step returns the outcome.
 */
#include "state/save_load.hpp"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "nrbf/nrbf_error.hpp"
#include "state/atomic_file.hpp"
#include "state/save_data.hpp"
#include "state/save_data_codec.hpp"

namespace fl {

// A duplicate being destroyed must leave the pointer alone, since it belongs to the surviving
// manager.
SaveLoad::~SaveLoad() {
    if (instance == this) instance = nullptr;
}

void SaveLoad::awake() {
    claim_singleton(instance, this);
}

void SaveLoad::start() {
    // A copy that lost the claim is on its way out; it must not touch the catalogue.
    if (instance != this) return;
    Load();
}

std::string SaveLoad::file_path() const {
    return runtime().app().data_dir() + kFileName;
}

bool SaveLoad::Write() {
    Log& log = runtime().log();
    if (!carData) {
        log.error("Save skipped: no vehicle catalogue is wired to the save manager");
        return false;
    }
    // Refuse before touching the disk, so the last good file stays.
    if (auto why = SaveData::cannot_hold(*carData)) {
        log.error("Save refused, previous file kept: " + *why);
        return false;
    }
    const auto bytes = SaveDataCodec::encode(SaveData::capture(*carData));
    try {
        // before_replace runs inside this try, so a standard exception from it also ends the save
        // and is logged like a write error.
        AtomicFile::replace(file_path(), bytes, before_replace);
    } catch (const std::exception& e) {
        log.error(std::string("Save failed, previous file kept: ") + e.what());
        return false;
    }
    log.info("Saved");
    return true;
}

void SaveLoad::Save() {
    Write();
}

void SaveLoad::Load() {
    Log& log = runtime().log();
    const std::string path = file_path();
    if (!carData) {
        log.error("Load skipped: no vehicle catalogue is wired to the save manager");
        return;
    }
    SaveData& record = scratch_;
    try {
        // Decodes into scratch_, not the catalogue: a failure halfway leaves that record
        // meaningless, but carData is still untouched.
        SaveDataCodec::decode_into(AtomicFile::read(path, kMaxFileBytes), record);
    } catch (const std::system_error& e) {
        // No file yet: a first run, the authored catalogue stands.
        if (e.code() == std::errc::no_such_file_or_directory) {
            log.info("Loaded");
            return;
        }
        log.error(std::string("Load failed, catalogue unchanged: ") + e.what());
        return;
    } catch (const NrbfError& e) {
        log.error("Load failed, catalogue unchanged: " + path + ": " + e.what());
        return;
    } catch (const std::exception& e) {
        log.error(std::string("Load failed, catalogue unchanged: ") + e.what());
        return;
    }
    // A well-formed record may still not fit this catalogue, so ask before restore() changes
    // anything.
    if (auto why = record.cannot_restore(*carData)) {
        log.error("Load failed, catalogue unchanged: " + path + ": " + *why);
        return;
    }
    record.restore(*carData);
    log.info("Loaded");
}

void SaveLoad::Delete() {
    std::error_code ec;
    // The error_code overload does not throw on a file system error, and a file that is already
    // missing counts as no error.
    std::filesystem::remove(file_path(), ec);
    if (ec) runtime().log().error("Could not delete " + file_path() + ": " + ec.message());
    runtime().prefs().delete_all();
    if (Write()) runtime().log().info("Binary File Deleted and saved");
}

void SaveLoad::ResetDataToDefault() {
    Delete();
}

}  // namespace fl
