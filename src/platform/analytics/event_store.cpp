/*
 * Keeps analytics events in one SQLite table and reads them back in time order. The constructor
 * opens the database, creates the table and prepares a single insert, which append() then reuses
 * inside one transaction per call. Reads go through query(), which compiles a statement and passes
 * each row to a callback; count() and each() are built on it. Failures surface as EventStoreError
 * with the SQLite code, except in quick_check(), which answers false. A store opened read-only
 * skips the setup and has no insert statement, so it serves queries only.
 */
#include "platform/analytics/event_store.hpp"

#include <sqlite3.h>

namespace fl {

namespace {

// Version 1: one table of events; params and context are JSON objects as text.
const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events("
    " id INTEGER PRIMARY KEY,"
    " time_ms INTEGER NOT NULL,"
    " session TEXT NOT NULL,"
    " event TEXT NOT NULL,"
    " params TEXT NOT NULL DEFAULT '{}',"
    " context TEXT NOT NULL DEFAULT '{}');"
    "CREATE INDEX IF NOT EXISTS events_by_session ON events(session, time_ms);"
    "PRAGMA user_version = 1;";

// Owns one compiled statement for a scope, so it is finalized on each way out, including an
// exception thrown by a row callback. Copying is off because two owners would finalize the same
// handle.
class Statement {
  public:
    // The length is passed along, so the text needs no terminating zero. A failed compile leaves
    // the handle null, which sqlite3_finalize accepts; callers must look at rc() before stepping.
    Statement(sqlite3* db, std::string_view sql) {
        rc_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &s_, nullptr);
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return s_; }
    int rc() const { return rc_; }

  private:
    sqlite3_stmt* s_ = nullptr;
    int rc_ = SQLITE_OK;
};

// SQLITE_STATIC makes SQLite keep the pointer without copying, so the string must stay alive and
// unchanged until the statement has been stepped. Parameter numbers start at 1.
void bind(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

}  // namespace

EventStore::EventStore(std::string path, Mode mode) : path_(std::move(path)) {
    const bool memory = path_.empty();
    const int flags = mode == Mode::ReadOnly
                          ? SQLITE_OPEN_READONLY
                          : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(memory ? ":memory:" : path_.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails, and it still has to be
        // closed. The message belongs to that connection, so it is copied first.
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw EventStoreError("cannot open analytics store " + path_ + ": " + why, rc);
    }
    // If another connection holds the lock, SQLite retries for up to 2000 ms before it returns
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 2000);
    if (mode == Mode::ReadOnly) {
        // A file that is not a store of ours fails here rather than in the first query.
        try {
            count();
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the handle is
            // closed here.
            sqlite3_close(db_);
            db_ = nullptr;
            throw;
        }
        return;
    }
    // WAL: a reader (the report) never blocks the game, and a committed append survives a
    // kill of the process. NORMAL sync is enough for that; only a power cut can lose the
    // last appends.
    const std::string setup = std::string(memory ? "" : "PRAGMA journal_mode=WAL;") +
                              "PRAGMA synchronous=NORMAL;" + kSchema;
    // Runs the statements in order and stops at the first error. The IF NOT EXISTS clauses let an
    // existing file keep its events.
    if (int e = sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr); e != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw EventStoreError("cannot set up analytics store " + path_ + ": " + why, e);
    }
    const char* insert =
        "INSERT INTO events(time_ms, session, event, params, context) VALUES(?, ?, ?, ?, ?)";
    // Compiled after the schema has run, because SQLite resolves the table and column names at
    // this point.
    if (int e = sqlite3_prepare_v2(db_, insert, -1, &insert_, nullptr); e != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw EventStoreError("cannot prepare analytics store " + path_ + ": " + why, e);
    }
}

EventStore::~EventStore() {
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements. Both calls accept null.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

// Takes the message from the connection's latest error, so call it before any other SQLite call on
// db_ can replace that error.
void EventStore::fail(const std::string& what, int code) const {
    throw EventStoreError(what + " " + path_ + ": " + sqlite3_errmsg(db_), code);
}

// A sound file yields a single row reading "ok"; otherwise the rows describe problems, so the
// first one decides. A statement that cannot run also counts as unsound and does not throw.
bool EventStore::quick_check() {
    Statement q(db_, "PRAGMA quick_check");
    if (q.rc() != SQLITE_OK || sqlite3_step(q.get()) != SQLITE_ROW) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0));
    return text && std::string_view(text) == "ok";
}

void EventStore::append(std::span<const EventRecord> events) {
    if (events.empty()) return;
    // IMMEDIATE takes the write lock at once, so a busy database is noticed before any row is
    // inserted.
    if (int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fail("cannot write to", rc);
    for (const EventRecord& e : events) {
        // A statement that has been stepped must be reset before SQLite accepts new bindings.
        sqlite3_reset(insert_);
        sqlite3_bind_int64(insert_, 1, e.time_ms);
        bind(insert_, 2, e.session);
        bind(insert_, 3, e.event);
        bind(insert_, 4, e.params);
        bind(insert_, 5, e.context);
        if (int rc = sqlite3_step(insert_); rc != SQLITE_DONE) {
            // Copied before the reset and rollback, which can replace the connection's error
            // message.
            const std::string why = sqlite3_errmsg(db_);
            sqlite3_reset(insert_);
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw EventStoreError("cannot write to " + path_ + ": " + why, rc);
        }
    }
    sqlite3_reset(insert_);
    // The bindings point into the caller's records, which may be gone after this call.
    sqlite3_clear_bindings(insert_);
    if (int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        const std::string why = sqlite3_errmsg(db_);
        // A failed commit can leave the transaction open, and the next BEGIN would then fail.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw EventStoreError("cannot write to " + path_ + ": " + why, rc);
    }
}

void EventStore::clear() {
    if (int rc = sqlite3_exec(db_, "DELETE FROM events", nullptr, nullptr, nullptr);
        rc != SQLITE_OK)
        fail("cannot clear", rc);
}

std::string EventStore::Row::text(int column) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    // The byte count keeps text with embedded zeros whole. The copy is needed because SQLite's
    // buffer lasts only until the next step. SQL NULL becomes an empty string, so is_null() is
    // what tells the two apart.
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s_, column)))
             : std::string();
}

std::int64_t EventStore::Row::integer(int column) const {
    return sqlite3_column_int64(s_, column);
}

bool EventStore::Row::is_null(int column) const {
    return sqlite3_column_type(s_, column) == SQLITE_NULL;
}

// Rows are handed over one by one as SQLite steps, so a Row is valid only during its callback. An
// error partway through throws after earlier rows have already been delivered.
void EventStore::query(std::string_view sql, const std::function<void(const Row&)>& row) const {
    Statement q(db_, sql);
    if (q.rc() != SQLITE_OK) fail("cannot read", q.rc());
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW) row(Row(q.get()));
    if (rc != SQLITE_DONE) fail("cannot read", rc);
}

std::int64_t EventStore::count() const {
    std::int64_t n = 0;
    query("SELECT count(*) FROM events", [&](const Row& r) { n = r.integer(0); });
    return n;
}

void EventStore::each(const std::function<void(const EventRecord&)>& fn) const {
    // The id settles equal times by insertion order: times 5, 3, 5 with ids 1, 2, 3 come out as
    // ids 2, 1, 3. The column numbers below follow this select list.
    query("SELECT time_ms, session, event, params, context FROM events ORDER BY time_ms, id",
          [&](const Row& r) {
              EventRecord e;
              e.time_ms = r.integer(0);
              e.session = r.text(1);
              e.event = r.text(2);
              e.params = r.text(3);
              e.context = r.text(4);
              fn(e);
          });
}

}  // namespace fl
