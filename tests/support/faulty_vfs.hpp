#pragma once
// A SQLite VFS over the ordinary one that fails chosen calls the way a busy, full or failing
// disk does, so the preference store meets those faults on a real file it can read back.
#include <atomic>

namespace fl::test {

class FaultyVfs {
  public:
    static constexpr const char* kName = "fareline-faulty";
    enum Fault : unsigned {
        kNone = 0,
        kBusy = 1,       // every file lock is refused as held by someone else
        kFull = 2,       // every write fails as on a full disk
        kNoShm = 4,      // the -shm file cannot be grown (what a full disk does to it)
        kReadError = 8,  // every read fails with an I/O error
    };

    // Registers the VFS once (not as the default) and clears every fault.
    static void install();
    static void set(unsigned faults, int busy_calls = -1);
    // How many calls have been failed since the last set().
    static int injected();
};

}  // namespace fl::test
