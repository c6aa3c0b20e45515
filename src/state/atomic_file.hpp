#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace fl {

// Whole-file reads and crash-safe replacement of small data files.
class AtomicFile {
  public:
    // Writes `bytes` to a temporary file beside `path`, flushes it to the disk, then renames it
    // over `path`, so readers see either the old file or the new one, never a partial one.
    // `before_replace` runs between the sync and the rename (tests use it to fail there).
    // Throws std::system_error; the old file is untouched and the temporary file removed.
    static void replace(const std::string& path, std::span<const std::uint8_t> bytes,
                        const std::function<void()>& before_replace = {});

    // Deletes temporary files of `path` left by writers that died before their rename.
    static void remove_stale_temporaries(const std::string& path);

    // The whole file, which must be a regular file (a pipe or device is refused unread). Throws
    // std::system_error when it cannot be read, std::length_error when it is larger than
    // `max_bytes`.
    static std::vector<std::uint8_t> read(const std::string& path, std::size_t max_bytes);
};

}  // namespace fl
