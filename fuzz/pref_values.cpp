// Writes arbitrary keys and values into a preference store on disk and reads them back: every
// byte must come back as written, and the listing must always be valid JSON. With the first
// byte odd, the input is instead the store file itself, which must open (or be set aside)
// without a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/log.hpp"
#include "engine/preference_store.hpp"

namespace {

std::string folder() {
    static const std::string dir = [] {
        // Memory-backed when there is one: every write is synced to the disk.
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? "/dev/shm"
                                               : std::filesystem::temp_directory_path();
        auto d = base / ("fareline-fuzz-prefs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

fl::Log& quiet() {
    static fl::Log log;
    log.set_stderr(false);
    return log;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::filesystem::remove_all(folder());
    std::filesystem::create_directories(folder());
    const std::string db = folder() + "/prefs.sqlite3";
    if (data[0] & 1) {
        std::ofstream(db, std::ios::binary)
            .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
        fl::PreferenceStore s(db, quiet());
        (void)nlohmann::json::parse(s.to_json());
        if (s.persistent() && !s.set_int("TotalCash", 1)) std::abort();
        return 0;
    }
    // Records: one length byte for the key, the key, one for the value, the value; a length
    // byte with its top bit set makes the value an integer of the next four bytes.
    std::map<std::string, fl::PreferenceStore::Value> want;
    {
        fl::PreferenceStore s(db, quiet());
        std::size_t i = 1;
        while (i < size) {
            const std::size_t klen = data[i++];
            if (i + klen > size) break;
            std::string key(reinterpret_cast<const char*>(data + i), klen);
            i += klen;
            if (i >= size) break;
            const std::uint8_t vlen = data[i++];
            if (vlen & 0x80) {
                if (i + 4 > size) break;
                std::uint32_t u = 0;
                for (int k = 0; k < 4; ++k) u = (u << 8) | data[i + k];
                i += 4;
                const auto v = static_cast<std::int32_t>(u);
                if (!s.set_int(key, v)) std::abort();
                want[key] = v;
            } else {
                if (i + vlen > size) break;
                std::string v(reinterpret_cast<const char*>(data + i), vlen);
                i += vlen;
                if (!s.set_string(key, v)) std::abort();
                want[key] = v;
            }
        }
    }
    fl::PreferenceStore again(db, quiet());
    const auto got = again.entries();
    if (got.size() != want.size()) std::abort();
    for (const auto& [k, v] : got)
        if (want.at(k) != v) std::abort();
    (void)nlohmann::json::parse(again.to_json());
    return 0;
}
