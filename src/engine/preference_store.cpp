/*
 * Keeps preferences in a memory map that answers the reads, and mirrors changes to one SQLite
 * table. Opening copies the table into values_ and settles mode_; a file that is locked, damaged
 * or not writable still leaves a working in-memory store. A change goes to values_ first, then to
 * pending_, and write_pending() commits everything waiting in one transaction, reopening the file
 * when it is not open for writing. What fails stays in pending_ for the next write or flush().
 * retry_after_ holds off disk attempts after a lock, and reported_ limits the log to one error per
 * key.
 */
#include "engine/preference_store.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/log.hpp"

namespace fl {

namespace {

using Clock = std::chrono::steady_clock;

// Extended result codes carry the primary code in their low byte, so masking catches the variants
// too: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5, SQLITE_BUSY.
bool is_busy(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Only these mean the bytes themselves are bad; everything else (locks, no space, no
// permission, I/O) says nothing about the data, so the file must stay where it is.
bool is_corrupt(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Takes the length from SQLite instead of stopping at a zero byte, so keys and texts with embedded
// zeros come back whole. The pointer is null for an SQL NULL or an empty blob, and a std::string
// must not be built from that. The bytes are copied because SQLite's buffer lasts only until the
// next step, reset or finalize.
std::string column_bytes(sqlite3_stmt* s, int col) {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(s, col));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : "";
}

// The text as it is when it is UTF-8; otherwise each stray byte as the four characters \xHH.
std::string printable(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length; 0 marks a byte that cannot start one, such as a
        // lone continuation byte. A sequence cut off by the end of the text fails the length test
        // that follows.
        const std::size_t len = c < 0x80           ? 1
                                : (c >> 5) == 0x6  ? 2
                                : (c >> 4) == 0xE  ? 3
                                : (c >> 3) == 0x1E ? 4
                                                   : 0;
        bool ok = len != 0 && i + len <= s.size();
        std::uint32_t cp = len == 1   ? c
                           : len == 2 ? (c & 0x1F)
                           : len == 3 ? (c & 0x0F)
                                      : (c & 0x07);
        // Each continuation byte must look like 10xxxxxx and adds six bits. C3 A9 starts with cp =
        // 3 and ends as (3 << 6) | 0x29 = 0xE9.
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Rejects overlong forms, surrogates and values above 0x10FFFF; `least` is indexed by
        // sequence length. C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so it
        // prints as \xc0\x80.
        if (ok && len > 1) {
            const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            // Only the one byte is escaped and skipped, so decoding picks up again at the very
            // next byte and valid text after a stray one survives.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        }
    }
    return out;
}

// SQLite opens URIs only with their special characters escaped.
std::string immutable_uri(const std::string& path) {
    // The path a?b% becomes file:a%3Fb%25?immutable=1. Left unescaped, the ? would start the query
    // part early and the % would be read as an escape.
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
            uri += hex;
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

// Closing the last connection folds the -wal into the main file and deletes it. A store we
// could not use must keep its -wal exactly as it is: it may hold the only copy of rows.
void keep_wal_on_close(sqlite3* db) {
    // Has to run before sqlite3_close, as it sets how that close behaves. A null handle is
    // accepted so that failure paths can call this without checking.
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// A row uses one of the two value columns and leaves the other NULL; read_all() tells the types
// apart by whether sval is NULL.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT)";

}  // namespace

PreferenceStore::PreferenceStore(std::string path, Log& log)
    : PreferenceStore(std::move(path), log, Options{}) {}

PreferenceStore::PreferenceStore(std::string path, Log& log, Options options)
    : path_(std::move(path)), log_(log), options_(std::move(options)) {
    // A failed open does not stop construction: it ends in mode_ and problem_, and the store goes
    // on from memory.
    open_at_start();
}

// The last chance for waiting writes: flush() ignores the retry pause, but can still wait for a
// lock up to the busy timeout. The connection is closed only afterwards, since the flush needs it.
PreferenceStore::~PreferenceStore() {
    if (pending_writes() > 0) {
        const Result r = flush();
        if (!r) {
            log_.error(std::to_string(pending_writes()) + " preference change(s) to " + path_ +
                       " could not be saved before closing: " + r.error);
        }
    }
    close_db();
}

// Must be called before the failing statement is finalized, another statement runs or the
// connection closes, because the message comes from the connection's latest error. Without a
// connection only the generic text for the code is available. The system errno is added for
// failures such as a full disk, but left out for corruption, which is about the file's contents.
PreferenceStore::Failure PreferenceStore::failure(int code, const std::string& what) const {
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
    const int err = db_ ? sqlite3_system_errno(db_) : 0;
    if (err != 0 && !is_corrupt(code)) why += std::string(" (") + std::strerror(err) + ")";
    return {code, what + ": " + why};
}

// Returns SQLITE_OK, or the failing code with f filled in; f is left alone on success. Only lock
// errors are retried, every 10 ms until the deadline.
int PreferenceStore::exec(const char* sql, Failure& f) {
    // The busy handler waits out ordinary locks; this loop also covers the cases SQLite
    // returns at once without calling it (a locked table, a lock wanted during recovery).
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.busy_timeout_ms);
    for (;;) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return rc;
        if (is_busy(rc) && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        f = failure(rc, sql);
        return rc;
    }
}

// Steps a statement with the same patience as exec(). The reset before a retry rewinds the
// statement but keeps its bound values, so a retried upsert writes the same row. The caller gets
// the raw code and has to tell SQLITE_ROW, SQLITE_DONE and errors apart.
int PreferenceStore::step(sqlite3_stmt* s) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.busy_timeout_ms);
    for (;;) {
        const int rc = sqlite3_step(s);
        if (!is_busy(rc) || Clock::now() >= deadline) return rc;
        sqlite3_reset(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The statement goes first because sqlite3_close refuses to close a connection that still has
// unfinalized statements. Clearing both pointers lets this be called repeatedly.
void PreferenceStore::close_db() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

// Chooses the mode by trying from best to worst: read-write, then a fresh file if the old one is
// confirmed damaged, then read-only. A lock skips the read-only attempt and sets a pause instead.
// Each branch sets mode_, and those that end without a writable file also set problem_.
void PreferenceStore::open_at_start() {
    if (path_.empty()) {
        mode_ = Mode::Memory;
        return;
    }
    if (Failure f; !regular_files(f)) {
        mode_ = Mode::Unavailable;
        problem_ = f.why;
        log_.error("preference store unusable: " + problem_ +
                   "; preferences are kept in memory only");
        return;
    }
    Failure f;
    std::map<std::string, Value> stored;
    if (open_rw(f, stored)) {
        values_.insert(stored.begin(), stored.end());
        mode_ = Mode::ReadWrite;
        return;
    }
    // Both tests must agree before the file is moved: the error from opening has to mean
    // corruption, and a separate check has to confirm it.
    if (is_corrupt(f.code) && confirms_corrupt()) {
        std::string aside, why;
        if (!set_aside(aside, why)) {
            mode_ = Mode::Unavailable;
            problem_ = f.why;
            log_.error("preference store " + path_ + " is damaged (" + f.why +
                       ") and could not be moved aside (" + why +
                       "); preferences are kept in memory only");
            return;
        }
        Failure g;
        // The failed open may already have read some rows into the map, and these must not show up
        // in the new, empty store.
        stored.clear();
        if (open_rw(g, stored)) {
            mode_ = Mode::ReadWrite;
            log_.error("preference store " + path_ + " is damaged (" + f.why +
                       "); moved aside to " + aside +
                       " (with its -wal and -shm) and starting empty");
            return;
        }
        mode_ = Mode::Unavailable;
        problem_ = g.why;
        log_.error("preference store " + path_ + " is damaged (" + f.why + "); moved aside to " +
                   aside + ", but a new one cannot be created (" + g.why + ")");
        return;
    }
    if (is_busy(f.code)) {
        mode_ = Mode::Unavailable;
        problem_ = "in use by another program: " + f.why;
        // The open has already waited out the busy timeout once; without this pause the first
        // writes would each wait that long again.
        retry_after_ = Clock::now() + std::chrono::milliseconds(options_.retry_pause_ms);
        log_.error("preference store " + path_ + " is " + problem_ +
                   "; starting without its values, writes are kept and tried again later");
        return;
    }
    // No space, a folder we may not write, an I/O error: the data may well be fine, so read
    // what we can and keep every write for later.
    Failure r;
    stored.clear();
    if (open_ro(r, stored)) {
        values_.insert(stored.begin(), stored.end());
        mode_ = Mode::ReadOnly;
        problem_ = f.why;
        log_.error("preference store " + path_ + " cannot be written (" + f.why +
                   "); opened read-only, writes are kept and tried again later");
        return;
    }
    mode_ = Mode::Unavailable;
    problem_ = f.why;
    log_.error("preference store " + path_ + " cannot be opened (" + f.why +
               "; read-only: " + r.why + "); preferences are kept in memory only");
}

bool PreferenceStore::regular_files(Failure& f) const {
    // A pipe or device in place of the store or its -wal would hang SQLite or feed it
    // garbage; it is not ours to move aside either.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat st {};
        const std::string p = path_ + suffix;
        if (::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            f = {SQLITE_CANTOPEN, p + " is not a regular file"};
            return false;
        }
    }
    return true;
}

// On success db_ is open, upsert_ is prepared and `out` holds the rows. On failure both handles
// are closed and f says why, but `out` may hold part of the rows, so callers must not use it then.
bool PreferenceStore::open_rw(Failure& f, std::map<std::string, Value>& out) {
    close_db();
    if (!regular_files(f)) return false;
    const char* vfs = options_.vfs.empty() ? nullptr : options_.vfs.c_str();
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs);
    // SQLite can hand back a connection even when opening fails; it carries the error text and
    // still has to be closed.
    if (db_) {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, options_.busy_timeout_ms);
    }
    // Takes the failure by value because some callers pass f itself, which is assigned here. The
    // message is complete before the connection it came from is closed.
    auto fail = [&](Failure why) {
        f = std::move(why);
        keep_wal_on_close(db_);
        close_db();
        return false;
    };
    if (rc != SQLITE_OK) return fail(failure(rc, "open"));
    // SQLite falls back to read-only by itself when the file is; that is not a writable store.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return fail({SQLITE_READONLY, "open: the file is read-only"});
    sqlite3_stmt* q = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &q, nullptr);
    if (rc == SQLITE_OK) rc = step(q);
    std::string journal = rc == SQLITE_ROW ? column_bytes(q, 0) : "";
    // Built before the finalize below, while the connection still holds the error of this
    // statement.
    Failure pragma = rc == SQLITE_ROW ? Failure{} : failure(rc, "journal mode");
    sqlite3_finalize(q);
    if (rc != SQLITE_ROW) return fail(pragma);
    if (journal != "wal") return fail({SQLITE_CANTOPEN, "journal mode: cannot use WAL"});
    // In WAL mode, FULL syncs the log at each commit, so a committed write survives a power loss;
    // NORMAL could lose the latest ones.
    if (exec("PRAGMA synchronous=FULL", f) != SQLITE_OK || exec(kCreate, f) != SQLITE_OK)
        return fail(f);
    q = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &q, nullptr);
    if (rc == SQLITE_OK) rc = step(q);
    std::string verdict = rc == SQLITE_ROW ? column_bytes(q, 0) : "";
    Failure check = rc == SQLITE_ROW ? Failure{} : failure(rc, "check");
    sqlite3_finalize(q);
    if (rc != SQLITE_ROW) return fail(check);
    // The check ran without an SQLite error but found damage, so the corrupt code is supplied
    // here; open_at_start() relies on it to take the damaged-file path.
    if (verdict != "ok") return fail({SQLITE_CORRUPT, "check: " + verdict});
    // Prepared once, after the table is sure to exist, and reused for each row by write_pending()
    // until close_db() finalizes it.
    rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, ival, sval) VALUES(?, ?, ?)",
                            -1, &upsert_, nullptr);
    if (rc != SQLITE_OK) return fail(failure(rc, "prepare"));
    if (!read_all(out, f)) return fail(f);
    return true;
}

// Only borrows db_: the connection is closed again on every path, and later writes go through
// reopen_for_writing(). The rows in `out` are meaningful only when this returns true.
bool PreferenceStore::open_ro(Failure& f, std::map<std::string, Value>& out) {
    const char* vfs = options_.vfs.empty() ? nullptr : options_.vfs.c_str();
    // First as an ordinary reader, which sees every committed write; a folder without room
    // or permission for the -shm file leaves only the immutable view of the main file.
    const std::string names[] = {path_, immutable_uri(path_)};
    const int flags[] = {SQLITE_OPEN_READONLY, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI};
    if (!regular_files(f)) return false;
    for (int i = 0; i < 2; ++i) {
        close_db();
        const int rc = sqlite3_open_v2(names[i].c_str(), &db_, flags[i], vfs);
        if (db_) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, options_.busy_timeout_ms);
        }
        if (rc != SQLITE_OK) {
            f = failure(rc, "open read-only");
        } else if (read_all(out, f)) {
            keep_wal_on_close(db_);
            close_db();
            return true;
        }
        keep_wal_on_close(db_);
        close_db();
        // The immutable view takes no locks, so it is no answer to a file another program is
        // using, and damage would be just as present there. Other failures go on to the second
        // name with an emptied map.
        if (is_busy(f.code) || is_corrupt(f.code)) return false;
        out.clear();
    }
    return false;
}

// Adds the table's rows to `out` and returns true only if the scan reached its end. When it fails
// midway, the rows read so far stay in `out` and the caller has to discard them.
bool PreferenceStore::read_all(std::map<std::string, Value>& out, Failure& f) {
    sqlite3_stmt* q = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, ival, sval FROM prefs", -1, &q, nullptr);
    if (rc != SQLITE_OK) {
        // A read-only view of a store that never got its table is simply empty.
        const bool no_table = rc == SQLITE_ERROR && sqlite3_db_readonly(db_, "main") == 1 &&
                              std::strstr(sqlite3_errmsg(db_), "no such table") != nullptr;
        if (no_table) return true;
        f = failure(rc, "read");
        return false;
    }
    while ((rc = step(q)) == SQLITE_ROW) {
        std::string key = column_bytes(q, 0);
        // A non-NULL sval makes the row a text, even an empty one; otherwise it is an integer, and
        // a NULL ival reads as 0.
        if (sqlite3_column_type(q, 2) != SQLITE_NULL) {
            out[std::move(key)] = column_bytes(q, 2);
        } else {
            out[std::move(key)] = static_cast<std::int32_t>(sqlite3_column_int64(q, 1));
        }
    }
    if (rc != SQLITE_DONE) f = failure(rc, "read");
    sqlite3_finalize(q);
    return rc == SQLITE_DONE;
}

// Uses its own read-only handle and leaves db_ alone. A file that cannot be opened, or a check
// stopped by a lock or an I/O error, counts as not confirmed.
bool PreferenceStore::confirms_corrupt() {
    // A second opinion from a fresh connection: a store is only set aside when SQLite's own
    // check, not just one failed statement, says the file is bad.
    sqlite3* db = nullptr;
    const char* vfs = options_.vfs.empty() ? nullptr : options_.vfs.c_str();
    int rc = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, vfs);
    bool corrupt = false;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, options_.busy_timeout_ms);
        sqlite3_stmt* q = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &q, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(q);
        if (rc == SQLITE_ROW) {
            corrupt = column_bytes(q, 0) != "ok";
        } else {
            // A file that is not a database at all makes the step fail instead of returning a
            // verdict row, so the error code decides.
            corrupt = is_corrupt(sqlite3_extended_errcode(db));
        }
        sqlite3_finalize(q);
    }
    keep_wal_on_close(db);
    sqlite3_close(db);
    return corrupt;
}

// Either all the existing files move or, on failure, the renames already done are undone in
// reverse. The tick count in the name keeps an earlier damaged copy from being overwritten.
bool PreferenceStore::set_aside(std::string& aside, std::string& why) {
    close_db();
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    aside = path_ + ".corrupt-" + std::to_string(stamp);
    // The main file goes first: if it cannot be renamed, nothing has moved and there is nothing to
    // undo.
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        why = std::string("rename: ") + std::strerror(errno);
        return false;
    }
    // The -wal holds committed pages of the same database, so it travels with it under the
    // same name; left behind, it would be replayed into the new store.
    std::vector<std::string> moved;
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::string from = path_ + suffix, to = aside + suffix;
        struct stat st {};
        if (::stat(from.c_str(), &st) != 0) continue;
        if (::rename(from.c_str(), to.c_str()) != 0) {
            // The reason is taken before the undoing renames, which could change errno. If -shm
            // fails after -wal has moved, -wal goes back first and then the main file.
            why = "rename " + from + ": " + std::strerror(errno);
            for (const auto& s : moved) ::rename((aside + s).c_str(), (path_ + s).c_str());
            ::rename(aside.c_str(), path_.c_str());
            return false;
        }
        moved.push_back(suffix);
    }
    return true;
}

// Called by write_pending() when the file is not open for writing. During a pause it returns false
// at once and leaves problem_ with the earlier reason.
bool PreferenceStore::reopen_for_writing() {
    if (Clock::now() < retry_after_) return false;
    Failure f;
    std::map<std::string, Value> stored;
    if (!open_rw(f, stored)) {
        if (is_busy(f.code)) {
            retry_after_ = Clock::now() + std::chrono::milliseconds(options_.retry_pause_ms);
        }
        problem_ = f.why;
        return false;
    }
    // What the file holds shows through wherever this session has not written since; after
    // a delete-all nothing of it does, it is about to be cleared.
    if (!pending_clear_) {
        // With a=1 and b=2 in the file and a=5 waiting, memory ends up with a=5 and b=2, and the
        // caller then writes a=5 to the file.
        for (auto& [k, v] : stored)
            if (!pending_.count(k)) values_[k] = v;
    }
    mode_ = Mode::ReadWrite;
    problem_.clear();
    log_.info("preference store " + path_ + " can be written again");
    return true;
}

// Writes all that waits, not just the latest change, and empties pending_ only after the commit.
// With nothing waiting it succeeds without touching the file.
PreferenceStore::Result PreferenceStore::write_pending() {
    if (pending_.empty() && !pending_clear_) return {};
    if (mode_ != Mode::ReadWrite && !reopen_for_writing()) return {false, problem_};
    // Covers a store that is open for writing but hit a lock during an earlier write;
    // reopen_for_writing() checks the pause only for the other modes.
    if (Clock::now() < retry_after_) return {false, problem_};
    Failure f;
    auto fail = [&](Failure why) -> Result {
        // Autocommit is off only while a transaction is open, so a failed BEGIN, or an error after
        // which SQLite rolled back by itself, needs no ROLLBACK. A transaction left open would
        // make the next BEGIN fail.
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        if (is_busy(why.code)) {
            retry_after_ = Clock::now() + std::chrono::milliseconds(options_.retry_pause_ms);
            problem_ = why.why;
        }
        return {false, why.why};
    };
    // One transaction, so a reset and the writes made after it land together or not at all.
    if (exec("BEGIN IMMEDIATE", f) != SQLITE_OK) return fail(f);
    if (pending_clear_ && exec("DELETE FROM prefs", f) != SQLITE_OK) return fail(f);
    for (const auto& [key, v] : pending_) {
        // The statement has to be reset before new values can be bound, and it may still be in the
        // state a failed earlier write left it in.
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<std::int32_t>(&v)) {
            sqlite3_bind_int64(upsert_, 2, *i);
            // Bindings survive a reset, so the unused column must be set to NULL explicitly. After
            // name="x", writing score=7 without this would store "x" in sval as well, and score
            // would be read back as a text.
            sqlite3_bind_null(upsert_, 3);
        } else {
            const auto& s = std::get<std::string>(v);
            sqlite3_bind_null(upsert_, 2);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        const int rc = step(upsert_);
        if (rc != SQLITE_DONE) return fail(failure(rc, "write " + printable(key)));
    }
    if (exec("COMMIT", f) != SQLITE_OK) return fail(f);
    // From here the file holds these values; forgetting them any earlier would lose them if the
    // commit failed.
    pending_.clear();
    pending_clear_ = false;
    problem_.clear();
    if (!reported_.empty()) {
        log_.info("preference store " + path_ + ": the writes that failed earlier are saved now");
        reported_.clear();
    }
    return {};
}

// Memory is updated whatever happens on disk, so a false Result means "not saved", not "not set".
// A second write to a waiting key replaces the first, so only the latest value reaches the file.
PreferenceStore::Result PreferenceStore::put(const std::string& key, Value v) {
    values_[key] = v;
    Result r;
    if (mode_ != Mode::Memory) {
        pending_[key] = std::move(v);
        r = write_pending();
        // Once per key: a value written every frame must not flood the log.
        if (!r && reported_.insert(key).second) {
            log_.error("preference " + printable(key) + " not saved (" + r.error +
                       "); kept for this session and saved with the next write that succeeds");
        }
    }
    // Runs even when saving failed. It passes the value in memory because v may have been moved
    // into pending_.
    if (observer_) observer_(key, &values_[key]);
    return r;
}

// A key that holds a text gives the fallback as well; nothing is converted. get_string() treats
// integers the same way.
std::int32_t PreferenceStore::get_int(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
    return fallback;
}

PreferenceStore::Result PreferenceStore::set_int(const std::string& key, std::int32_t value) {
    return put(key, value);
}

std::string PreferenceStore::get_string(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

PreferenceStore::Result PreferenceStore::set_string(const std::string& key,
                                                    const std::string& value) {
    return put(key, value);
}

// The pointer leads into values_: a later write to the key changes what it shows, and delete_all()
// leaves it dangling.
const PreferenceStore::Value* PreferenceStore::find(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

PreferenceStore::Result PreferenceStore::delete_all() {
    values_.clear();
    // Waiting writes predate the reset: saving them later would bring keys back.
    pending_.clear();
    reported_.clear();
    Result r;
    if (mode_ != Mode::Memory) {
        // Set before writing, so a failed reset is remembered. Writes made meanwhile gather in
        // pending_ and are applied after the DELETE in the same transaction.
        pending_clear_ = true;
        r = write_pending();
        if (!r) {
            log_.error("preference reset not saved (" + r.error +
                       "); the store reads empty for this session and is cleared with the next "
                       "write that succeeds");
        }
    }
    // The null value sets a reset apart from a write to a key that is itself empty.
    if (observer_) observer_("", nullptr);
    return r;
}

PreferenceStore::Result PreferenceStore::flush() {
    // The zero time lies in the past, so both pause checks let this attempt through at once.
    retry_after_ = {};
    return write_pending();
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::entries() const {
    std::vector<std::pair<std::string, Value>> out(values_.begin(), values_.end());
    // values_ is unordered, so the order is made here; keys compare byte by byte, which puts "B"
    // before "a".
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
}

std::string PreferenceStore::to_json(int indent) const {
    // ordered_json keeps the order of insertion and so the sorting of entries(). Keys and texts
    // pass through printable() because dump() throws on invalid UTF-8 by default.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (auto& [k, v] : entries()) {
        if (auto* i = std::get_if<std::int32_t>(&v)) {
            out[printable(k)] = *i;
        } else {
            out[printable(k)] = printable(std::get<std::string>(v));
        }
    }
    return out.dump(indent);
}

}  // namespace fl
