/*
 * Exercises the SQLite-backed preference store, using files in a temporary folder where the disk
 * matters, under ordinary use and under locks, full disks, read errors, damage and missing
 * permissions. The faults come from an injected SQLite VFS, from child processes that hold a lock
 * or run with tighter limits, and from files prepared by hand. The usual path is to seed a file,
 * open it again under the fault, check mode, values and log, then reopen it to see what reached
 * the disk. The FaultyVfs setting is shared by the whole process, so tests set it after seeding
 * and clear it before moving on.
 */
#include "engine/preference_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/log.hpp"
#include "support/faulty_vfs.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;
using test::FaultyVfs;

// The folder name joins the process id and the running test's name, so parallel runs do not meet.
// It has to be built inside a running test, because gtest has no current test info elsewhere.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("fareline-prefs-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A leftover folder under the same name would bring old stores into the test, so it is
        // cleared first.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        // A folder without its owner write bit cannot be emptied, so the permissions come back
        // before the removal.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(path);
    }
    std::string db() const { return (path / "prefs.sqlite3").string(); }
    // Every file name in the folder, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets a test compare the whole list at
        // once.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Counts file names that contain the part, so a store set aside together with its -wal and
    // -shm counts as 3, not 1.
    int count(const std::string& part) const {
        int n = 0;
        for (auto& f : files()) n += f.find(part) != std::string::npos;
        return n;
    }
};

// Reads in binary so the comparison is byte for byte. A file that cannot be opened gives an empty
// string rather than an error.
std::string bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A log that keeps its error lines.
struct Captured {
    Log log;
    std::vector<std::string> errors;
    // The sink holds this, so the object must stay where it was built. Tests declare it before the
    // store that logs through it, which makes the store go first on destruction.
    Captured() {
        log.set_stderr(false);
        log.add_sink([this](LogLevel lv, const std::string& t) {
            if (lv == LogLevel::Error) errors.push_back(t);
        });
    }
    std::string all() const {
        std::string s;
        for (auto& e : errors) s += e + "\n";
        return s;
    }
};

// Keeps failing cases short: a held lock is waited on for 200 ms and there is no pause between
// retries. Tests that need to outlast a lock raise the time-out themselves.
PreferenceStore::Options quick(std::string vfs = "") {
    PreferenceStore::Options o;
    o.busy_timeout_ms = 200;
    o.retry_pause_ms = 0;
    o.vfs = std::move(vfs);
    return o;
}

// The store is closed on return, so the caller starts from a file that nobody holds open. A failed
// assertion here leaves this function only; the calling test goes on, marked as failed.
void seed(const std::string& db, std::initializer_list<std::pair<const char*, int>> kv) {
    Log log;
    log.set_stderr(false);
    PreferenceStore s(db, log);
    for (auto& [k, v] : kv) ASSERT_TRUE(s.set_int(k, v));
}

// Another program with the store open in exclusive locking mode: it writes a row, keeps the
// lock (and its rows in the -wal) until told to let go, then exits.
class ExclusiveHolder {
  public:
    // Two pipes keep the processes in step. The child reports on ready once its row is written,
    // and then blocks on go; the parent returns from here only after that report, so the lock is
    // already held when the test opens its store.
    explicit ExclusiveHolder(const std::string& db) {
        int ready[2], go[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
        pid_ = fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            // The handle is opened after the fork because a SQLite connection must not be carried
            // into a child process.
            sqlite3* h = nullptr;
            sqlite3_open(db.c_str(), &h);
            int rc = sqlite3_exec(h,
                                  "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=WAL;"
                                  "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT "
                                  "NULL, ival INTEGER, sval TEXT);"
                                  "INSERT OR REPLACE INTO prefs VALUES('Other', 41, NULL);",
                                  nullptr, nullptr, nullptr);
            char c = rc == SQLITE_OK ? 'y' : 'n';
            (void)!::write(ready[1], &c, 1);
            (void)!::read(go[0], &c, 1);
            // Reached once the read on go returns, either with the release byte or at end of file
            // if the parent is gone, so the child does not linger. Closing the handle gives up the
            // lock.
            sqlite3_close(h);
            // Leaves without running exit handlers or flushing output buffers copied from the test
            // process.
            _exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        go_ = go[1];
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        EXPECT_EQ(c, 'y') << "the holder could not take the lock";
    }
    // May be called more than once: go_ turns to -1 the first time, and the destructor's call then
    // does nothing. Waiting for the child means its lock is gone by the time this returns.
    void release() {
        if (go_ < 0) return;
        char c = 'g';
        (void)!::write(go_, &c, 1);
        ::close(go_);
        go_ = -1;
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    ~ExclusiveHolder() { release(); }

  private:
    pid_t pid_ = -1;
    int go_ = -1;
};

// Runs fn in a child process that cannot write the folder: as root it drops to an ordinary
// user (root ignores permissions), otherwise the folder's write bits are taken away.
std::string in_read_only_folder(const fs::path& dir, const std::function<std::string()>& fn) {
    // The permissions change before the fork, so the child starts with the folder already closed
    // to writes.
    fs::permissions(dir, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(out[0]);
        // The group has to go first, since after setuid the process no longer has the right to
        // change it. If either call fails, exit code 3 trips the status check in the parent.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        // A gtest failure inside the child would not be seen by the parent, so fn returns its
        // findings as text and the parent checks that.
        const std::string report = fn();
        (void)!::write(out[1], report.data(), report.size());
        _exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buf[512];
    // Reads to the end before waiting for the child: a report larger than the pipe's buffer would
    // otherwise leave the child stuck in write and the parent stuck in waitpid. The end only comes
    // because the parent closed its own write end above.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report.append(buf, n);
    ::close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Write access returns here so that the test can open the store again afterwards.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return report;
}

TEST(PreferenceStore, DefaultsTypesAndCaseSensitiveKeys) {
    Log log;
    log.set_stderr(false);
    PreferenceStore s("", log);
    EXPECT_EQ(s.get_int("TotalCash"), 0);
    EXPECT_EQ(s.get_int("TotalCash", 7), 7);
    EXPECT_EQ(s.get_string("GameStarter"), "");
    // The smallest int is spelled as a subtraction because 2147483648 does not fit an int literal.
    // It checks the far end of the stored range, and the lower-case key next to it must not
    // overwrite it.
    s.set_int("TotalCash", -2147483647 - 1);
    s.set_int("totalcash", 5);
    EXPECT_EQ(s.get_int("TotalCash"), -2147483647 - 1);
    EXPECT_EQ(s.get_int("totalcash"), 5);
    s.set_string("GameStarter", "true");
    EXPECT_EQ(s.get_string("GameStarter"), "true");
    EXPECT_EQ(s.get_int("GameStarter"), 0);  // a text read as an integer gives the default
    s.delete_all();
    EXPECT_FALSE(s.has_key("TotalCash"));
    EXPECT_EQ(s.get_string("GameStarter"), "");
}

TEST(PreferenceStore, WritesSurviveReopenAndDeleteAllToo) {
    TempDir d;
    Log log;
    log.set_stderr(false);
    {
        PreferenceStore s(d.db(), log);
        EXPECT_TRUE(s.set_int("LevelPlayed", 7));
        s.set_string("GameStarter", "true");
        // The second write to the same key must replace the first, so 8 is what the next open
        // reads. Each block closes its store, which makes the following one read from disk.
        s.set_int("LevelPlayed", 8);
    }
    {
        PreferenceStore s(d.db(), log);
        EXPECT_EQ(s.get_int("LevelPlayed"), 8);
        EXPECT_EQ(s.get_string("GameStarter"), "true");
        EXPECT_TRUE(s.delete_all());
    }
    PreferenceStore s(d.db(), log);
    EXPECT_TRUE(s.entries().empty());
}

TEST(PreferenceStore, AnyBytesAreStoredAsGivenAndListedEscaped) {
    TempDir d;
    Log log;
    log.set_stderr(false);
    // A lone 0xff, an overlong form and an encoded surrogate are all invalid UTF-8, while the last
    // entry is valid. The second has an explicit length because the NUL would otherwise cut it to
    // one character.
    const std::string odd[] = {"\xff", std::string("a\0b", 3), "\xc0\xaf", "\xed\xa0\x80", "é"};
    {
        PreferenceStore s(d.db(), log);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(s.set_string("k" + std::to_string(i), odd[i]));
        s.set_int("\xfe", 3);
    }
    PreferenceStore s(d.db(), log);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(s.get_string("k" + std::to_string(i)), odd[i]) << i;
    EXPECT_EQ(s.get_int("\xfe"), 3);
    const std::string json = s.to_json(-1);
    EXPECT_EQ(json, R"({"k0":"\\xff","k1":"a\u0000b","k2":"\\xc0\\xaf","k3":"\\xed\\xa0\\x80",)"
                    R"("k4":"é","\\xfe":3})");
}

TEST(PreferenceStore, DamagedStoreIsSetAsideWithItsWalAndShmAndNothingDeleted) {
    TempDir d;
    const std::string junk = "this is not a database, just some bytes that happen to be here....";
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before the store looks at it.
    std::ofstream(d.db(), std::ios::binary) << junk;
    std::ofstream(d.db() + "-wal", std::ios::binary) << "wal bytes";
    std::ofstream(d.db() + "-shm", std::ios::binary) << "shm bytes";
    Captured c;
    PreferenceStore s(d.db(), c.log);
    EXPECT_EQ(s.mode(), PreferenceStore::Mode::ReadWrite);
    ASSERT_EQ(c.errors.size(), 1u) << c.all();
    EXPECT_NE(c.errors[0].find("moved aside"), std::string::npos) << c.all();
    EXPECT_NE(c.errors[0].find("not a database"), std::string::npos) << c.all();
    EXPECT_EQ(s.get_int("TotalCash"), 0);
    EXPECT_TRUE(s.set_int("TotalCash", 3));
    std::string aside;
    // Finds the main file among the three set aside. The marker is 9 characters long, so the
    // search for a further dash starts right after it; the -wal and -shm names have one there and
    // are passed over.
    for (auto& f : d.files())
        if (f.find(".corrupt-") != std::string::npos &&
            f.find('-', f.find(".corrupt-") + 9) == std::string::npos)
            aside = f;
    ASSERT_FALSE(aside.empty()) << ::testing::PrintToString(d.files());
    EXPECT_EQ(bytes_of((d.path / aside).string()), junk);
    EXPECT_EQ(bytes_of((d.path / (aside + "-wal")).string()), "wal bytes");
    // SQLite rebuilds the -shm index from the -wal as it pleases; it only has to travel along.
    EXPECT_TRUE(fs::exists(d.path / (aside + "-shm")));
    PreferenceStore again(d.db(), c.log);
    EXPECT_EQ(again.get_int("TotalCash"), 3);
    // Still the same three files: opening the replacement store a second time finds it sound and
    // sets nothing more aside.
    EXPECT_EQ(d.count(".corrupt-"), 3);
}

TEST(PreferenceStore, StoreLockedByAnotherProgramIsWaitedForAndNeverSetAside) {
    TempDir d;
    seed(d.db(), {{"TotalCash", 700}});
    {
        // Let go while we wait: the busy time-out rides it out and the store opens normally.
        ExclusiveHolder holder(d.db());
        // Lets go after 300 ms, well inside the 5000 ms time-out set below, so the opening
        // succeeds by waiting and not by giving up.
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.release();
        });
        Captured c;
        PreferenceStore::Options o = quick();
        o.busy_timeout_ms = 5000;
        PreferenceStore s(d.db(), c.log, o);
        // The thread uses holder by reference, so it has to end before holder goes out of scope.
        later.join();
        EXPECT_EQ(s.mode(), PreferenceStore::Mode::ReadWrite) << c.all();
        EXPECT_EQ(s.get_int("TotalCash"), 700);
        // This row was written by the holder, so reading it shows that its -wal contents were
        // kept.
        EXPECT_EQ(s.get_int("Other"), 41);
        EXPECT_TRUE(c.errors.empty()) << c.all();
    }
    ExclusiveHolder holder(d.db());
    Captured c;
    // This holder does not let go by itself, so the 200 ms time-out runs out and the store opens
    // as Unavailable.
    PreferenceStore s(d.db(), c.log, quick());
    EXPECT_EQ(s.mode(), PreferenceStore::Mode::Unavailable);
    ASSERT_EQ(c.errors.size(), 1u);
    EXPECT_NE(c.errors[0].find("locked"), std::string::npos) << c.all();
    EXPECT_EQ(c.errors[0].find("moved aside"), std::string::npos) << c.all();
    // Kept for the session and written once the other program lets go.
    auto r = s.set_int("LevelPlayed", 5);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("locked"), std::string::npos) << r.error;
    EXPECT_EQ(s.get_int("LevelPlayed"), 5);
    holder.release();
    // This write also reopens the file and carries along LevelPlayed, which had been kept in
    // memory. The fresh store at the end checks that both are on disk.
    EXPECT_TRUE(s.set_int("Sound", 1));
    EXPECT_EQ(s.mode(), PreferenceStore::Mode::ReadWrite);
    EXPECT_EQ(s.get_int("TotalCash"), 700);  // the file's values show through once open
    EXPECT_EQ(d.count(".corrupt-"), 0) << ::testing::PrintToString(d.files());
    PreferenceStore again(d.db(), c.log, quick());
    EXPECT_EQ(again.get_int("TotalCash"), 700);
    EXPECT_EQ(again.get_int("Other"), 41);
    EXPECT_EQ(again.get_int("LevelPlayed"), 5);
    EXPECT_EQ(again.get_int("Sound"), 1);
}

TEST(PreferenceStore, InjectedFaultsNeverSetTheStoreAsideOrLoseIt) {
    FaultyVfs::install();
    struct Case {
        const char* name;
        unsigned faults;
        // How many calls answer busy before the fault clears: 3 lets the retries get through,
        // while -1 keeps it up until the setting changes.
        int busy_calls;
        PreferenceStore::Mode mode;  // right after opening under the fault
        bool values_read;
    };
    const Case cases[] = {
        {"busy, then free", FaultyVfs::kBusy, 3, PreferenceStore::Mode::ReadWrite, true},
        {"busy throughout", FaultyVfs::kBusy, -1, PreferenceStore::Mode::Unavailable, false},
        {"full disk", FaultyVfs::kFull | FaultyVfs::kNoShm, -1, PreferenceStore::Mode::ReadOnly,
         true},
        {"read errors", FaultyVfs::kReadError, -1, PreferenceStore::Mode::Unavailable, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TempDir d;
        seed(d.db(), {{"TotalCash", 900}, {"LevelPlayed", 4}});
        // Taken after seeding has closed the store, so any later difference comes from the faulty
        // session.
        const std::string before = bytes_of(d.db());
        Captured c;
        // Set after seeding, which uses the ordinary VFS, and before the open, so that the opening
        // itself meets the fault.
        FaultyVfs::set(k.faults, k.busy_calls);
        {
            PreferenceStore s(d.db(), c.log, quick(FaultyVfs::kName));
            EXPECT_EQ(s.mode(), k.mode) << c.all();
            EXPECT_EQ(s.get_int("TotalCash"), k.values_read ? 900 : 0);
            if (k.mode != PreferenceStore::Mode::ReadWrite) {
                // The write is reported as failed, yet the session reads back 1400 from memory
                // while the file keeps its old bytes.
                EXPECT_FALSE(s.set_int("TotalCash", 1400));
                EXPECT_EQ(s.get_int("TotalCash"), 1400);
            }
            EXPECT_EQ(c.all().find("moved aside"), std::string::npos) << c.all();
            EXPECT_EQ(d.count(".corrupt-"), 0);
            if (k.mode != PreferenceStore::Mode::ReadWrite) {
                EXPECT_EQ(bytes_of(d.db()), before);
            }
            // The fault clears: the next write saves the earlier one too.
            FaultyVfs::set(FaultyVfs::kNone);
            EXPECT_TRUE(s.set_int("Sound", 1)) << c.all();
        }
        PreferenceStore again(d.db(), c.log, quick());
        // With ReadWrite no 1400 was ever set, so the seeded 900 remains. In the other modes the
        // 1400 waited in memory and went out with the write of Sound.
        EXPECT_EQ(again.get_int("TotalCash"),
                  k.mode == PreferenceStore::Mode::ReadWrite ? 900 : 1400);
        EXPECT_EQ(again.get_int("LevelPlayed"), 4);
        EXPECT_EQ(again.get_int("Sound"), 1);
    }
}

TEST(PreferenceStore, FailedWritesAreReportedLoggedOncePerKeyAndRetried) {
    FaultyVfs::install();
    TempDir d;
    seed(d.db(), {{"TotalCash", 100}});
    Captured c;
    {
        PreferenceStore s(d.db(), c.log, quick(FaultyVfs::kName));
        ASSERT_EQ(s.mode(), PreferenceStore::Mode::ReadWrite);
        FaultyVfs::set(FaultyVfs::kFull);
        // Thirty tries on one key stand for a game that saves on each frame. The last value is 100
        // + 29 = 129, and that is the one that must survive.
        for (int frame = 0; frame < 30; ++frame) {
            auto r = s.set_int("TotalCash", 100 + frame);
            ASSERT_FALSE(r);
            EXPECT_NE(r.error.find("full"), std::string::npos) << r.error;
        }
        EXPECT_FALSE(s.set_int("Sound", 1));
        // One line for TotalCash despite its 30 failures, and one for Sound.
        EXPECT_EQ(c.errors.size(), 2u) << c.all();
        EXPECT_EQ(s.get_int("TotalCash"), 129);
        // Waiting writes are counted by key, not by attempt: a later value for TotalCash replaces
        // the earlier one.
        EXPECT_EQ(s.pending_writes(), 2u);
        FaultyVfs::set(FaultyVfs::kNone);
        EXPECT_TRUE(s.set_int("MyControl", 2));
        EXPECT_EQ(s.pending_writes(), 0u);
    }
    PreferenceStore again(d.db(), c.log);
    EXPECT_EQ(again.get_int("TotalCash"), 129);
    EXPECT_EQ(again.get_int("Sound"), 1);
    EXPECT_EQ(again.get_int("MyControl"), 2);
}

TEST(PreferenceStore, ResetDropsWaitingWritesSoNoKeyComesBack) {
    FaultyVfs::install();
    TempDir d;
    seed(d.db(), {{"TotalCash", 100}, {"LevelPlayed", 3}});
    Captured c;
    {
        PreferenceStore s(d.db(), c.log, quick(FaultyVfs::kName));
        FaultyVfs::set(FaultyVfs::kFull);
        EXPECT_FALSE(s.set_int("TotalCash", 600));
        // A reset that fails too: the store reads empty and is cleared by the next good write.
        EXPECT_FALSE(s.delete_all());
        // The failed reset already shows in this session, although the file still holds both
        // seeded rows.
        EXPECT_TRUE(s.entries().empty());
        EXPECT_FALSE(s.set_int("Sound", 1));
        FaultyVfs::set(FaultyVfs::kNone);
        // Carries out the waiting reset and then the write made after it. In the other order Sound
        // would be wiped as well.
        EXPECT_TRUE(s.flush());
    }
    {
        PreferenceStore s(d.db(), c.log, quick(FaultyVfs::kName));
        // Just Sound is left: neither the seeded LevelPlayed nor the 600 that was waiting before
        // the reset has come back.
        ASSERT_EQ(s.entries().size(), 1u);
        EXPECT_EQ(s.get_int("Sound"), 1);
        FaultyVfs::set(FaultyVfs::kFull);
        EXPECT_FALSE(s.set_int("TotalCash", 50));
        FaultyVfs::set(FaultyVfs::kNone);
        EXPECT_TRUE(s.delete_all());  // drops the waiting TotalCash
        EXPECT_EQ(s.pending_writes(), 0u);
    }
    PreferenceStore again(d.db(), c.log);
    EXPECT_TRUE(again.entries().empty());
}

TEST(PreferenceStore, ReadOnlyFolderIsReadAndWritesFailClearly) {
    TempDir d;
    seed(d.db(), {{"TotalCash", 700}, {"LevelPlayed", 2}});
    // The seeding store must have closed without leaving a -shm behind, so the child meets a lone
    // database file in a folder where it cannot create one.
    ASSERT_FALSE(fs::exists(d.db() + "-shm"));
    const std::string report = in_read_only_folder(d.path, [&] {
        Captured c;
        PreferenceStore s(d.db(), c.log, quick());
        auto r = s.set_int("TotalCash", 1200);
        std::ostringstream o;
        o << "mode=" << static_cast<int>(s.mode()) << " cash=" << s.get_int("TotalCash")
          << " level=" << s.get_int("LevelPlayed") << " write=" << (r ? "ok" : r.error)
          << " log=" << c.all();
        return o.str();
    });
    EXPECT_NE(
        report.find("mode=" + std::to_string(static_cast<int>(PreferenceStore::Mode::ReadOnly))),
        std::string::npos)
        << report;
    // The 1200 comes from the session's memory and the 2 from the file, so reading works while
    // writing does not.
    EXPECT_NE(report.find("cash=1200 level=2"), std::string::npos) << report;
    EXPECT_NE(report.find("read-only"), std::string::npos) << report;
    EXPECT_EQ(report.find("write=ok"), std::string::npos) << report;
    EXPECT_EQ(report.find("moved aside"), std::string::npos) << report;
    // The whole list is compared, so a stray -wal, -shm or set-aside copy would fail the test.
    EXPECT_EQ(d.files(), std::vector<std::string>{"prefs.sqlite3"});
    Log log;
    log.set_stderr(false);
    // The child's 1200 ended with its process; the file still has the seeded value.
    EXPECT_EQ(PreferenceStore(d.db(), log).get_int("TotalCash"), 700);
}

TEST(PreferenceStore, FileSizeLimitFailsWritesAndKeepsTheStore) {
    // The kernel's file-size limit is a real full-disk stand-in that needs no privileges: past
    // it every write fails, as on a disk with no room left.
    TempDir d;
    seed(d.db(), {{"TotalCash", 300}});
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(out[0]);
        // By default this signal kills a process that writes past the limit. Ignored, the write
        // fails with an error that the store can handle.
        signal(SIGXFSZ, SIG_IGN);
        // The limit is 16 * 1024 = 16384 bytes for any file, applied in the child alone so the
        // test process can still write normally.
        rlimit lim{16 * 1024, 16 * 1024};
        setrlimit(RLIMIT_FSIZE, &lim);
        Captured c;
        std::string report;
        {
            PreferenceStore s(d.db(), c.log, quick());
            auto r = s.set_int("TotalCash", 800);
            report = "cash=" + std::to_string(s.get_int("TotalCash")) +
                     " write=" + (r ? std::string("ok") : r.error);
        }
        // Added after the store's scope has ended, so that errors logged while it closes are in
        // the report too.
        report += " log=" + c.all();
        (void)!::write(out[1], report.data(), report.size());
        _exit(0);
    }
    ::close(out[1]);
    std::string report;
    char buf[512];
    // Drained before waitpid, so a long report cannot block the child on a full pipe.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) report.append(buf, n);
    ::close(out[0]);
    waitpid(pid, nullptr, 0);
    EXPECT_NE(report.find("cash=800 write="), std::string::npos) << report;
    EXPECT_EQ(report.find("write=ok"), std::string::npos) << report;
    EXPECT_EQ(report.find("moved aside"), std::string::npos) << report;
    EXPECT_EQ(d.count(".corrupt-"), 0);
    Log log;
    log.set_stderr(false);
    EXPECT_EQ(PreferenceStore(d.db(), log).get_int("TotalCash"), 300);
}

TEST(PreferenceStore, NonRegularFilesAreRefusedWithoutBlocking) {
    for (const char* suffix : {"", "-wal"}) {
        SCOPED_TRACE(suffix);
        TempDir d;
        // Opening a FIFO for reading normally blocks until a writer turns up, and none ever does
        // here. A store that opened it without looking first would hang the test, either at the
        // database path or at its -wal.
        ASSERT_EQ(mkfifo((d.db() + suffix).c_str(), 0644), 0);
        Captured c;
        PreferenceStore s(d.db(), c.log, quick());
        EXPECT_EQ(s.mode(), PreferenceStore::Mode::Unavailable);
        EXPECT_NE(c.all().find("not a regular file"), std::string::npos) << c.all();
        EXPECT_FALSE(s.set_int("TotalCash", 1));
        EXPECT_EQ(d.count(".corrupt-"), 0);
    }
}

}  // namespace
}  // namespace fl
