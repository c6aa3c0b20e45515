#pragma once
// The persistent key-value store of 32-bit integers and texts. Reads come from memory;
// every write is committed to SQLite before the call returns, or reported as failed and kept
// for the session until a later write gets it to the disk.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace fl {

class Log;

class PreferenceStore {
  public:
    struct Options {
        // How long an open or a write waits for another connection's lock before giving up.
        int busy_timeout_ms = 3000;
        // After a lock made us give up, writes stay in memory this long before the disk is
        // tried again, so a store held by another program cannot stall every frame.
        int retry_pause_ms = 5000;
        // SQLite VFS to open the file with; empty for the default one.
        std::string vfs;
    };

    // How the file is used. ReadOnly and Unavailable keep writes in memory and retry them.
    enum class Mode { Memory, ReadWrite, ReadOnly, Unavailable };

    struct Result {
        bool ok = true;
        std::string error;  // why, when !ok
        explicit operator bool() const { return ok; }
    };

    // An empty path keeps the store in memory only.
    PreferenceStore(std::string path, Log& log);
    PreferenceStore(std::string path, Log& log, Options options);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    using Value = std::variant<std::int32_t, std::string>;

    std::int32_t get_int(const std::string& key, std::int32_t fallback = 0) const;
    Result set_int(const std::string& key, std::int32_t value);
    std::string get_string(const std::string& key, const std::string& fallback = "") const;
    Result set_string(const std::string& key, const std::string& value);
    bool has_key(const std::string& key) const { return values_.count(key) != 0; }
    const Value* find(const std::string& key) const;
    // Clears every key; writes that were still waiting for the disk are dropped with them.
    Result delete_all();
    // Tries once more to write what earlier writes could not.
    Result flush();
    // Forgets what earlier writes could not save (their values stay readable in memory).
    void drop_pending() {
        pending_.clear();
        pending_clear_ = false;
    }

    // Sorted by key.
    std::vector<std::pair<std::string, Value>> entries() const;
    // The entries as one JSON object; bytes that are not UTF-8 show as \xHH.
    std::string to_json(int indent = 2) const;

    // Told of every write (key, value) and of delete_all (empty key).
    using Observer = std::function<void(const std::string&, const Value*)>;
    void set_observer(Observer o) { observer_ = std::move(o); }

    const std::string& path() const { return path_; }
    Mode mode() const { return mode_; }
    // Why the file is not open for writing (empty when it is).
    const std::string& problem() const { return problem_; }
    // False when a file was asked for but writes cannot reach it.
    bool persistent() const { return mode_ == Mode::Memory || mode_ == Mode::ReadWrite; }
    std::size_t pending_writes() const { return pending_.size() + (pending_clear_ ? 1 : 0); }

  private:
    struct Failure {
        int code = 0;
        std::string why;
    };

    void open_at_start();
    bool regular_files(Failure& f) const;
    bool open_rw(Failure& f, std::map<std::string, Value>& out);
    bool open_ro(Failure& f, std::map<std::string, Value>& out);
    bool read_all(std::map<std::string, Value>& out, Failure& f);
    bool confirms_corrupt();
    bool set_aside(std::string& aside, std::string& why);
    bool reopen_for_writing();
    Result write_pending();
    Result put(const std::string& key, Value v);
    void close_db();
    int exec(const char* sql, Failure& f);
    int step(sqlite3_stmt* s);
    Failure failure(int code, const std::string& what) const;

    std::string path_;
    Log& log_;
    Options options_;
    Mode mode_ = Mode::Memory;
    std::string problem_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, Value> values_;
    // Written this session but not yet on the disk; pending_clear_ is a delete-all not yet
    // on the disk, applied before them.
    std::map<std::string, Value> pending_;
    bool pending_clear_ = false;
    std::set<std::string> reported_;  // keys whose failed write has been logged
    std::chrono::steady_clock::time_point retry_after_{};
    Observer observer_;
};

}  // namespace fl
