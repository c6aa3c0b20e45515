#include "engine/preference_store.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "engine/log.hpp"

namespace fl {

PreferenceStore::PreferenceStore(std::string path, Log& log) : path_(std::move(path)), log_(log) {
    if (path_.empty()) return;
    if (!open_db()) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        close_db();
        values_.clear();
        std::error_code ec;
        if (std::filesystem::exists(path_, ec)) {
            // A store we cannot read is moved aside, never fatal: the game starts fresh.
            auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
            std::string aside = path_ + ".corrupt-" + std::to_string(stamp);
            std::filesystem::rename(path_, aside, ec);
            for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path_ + suffix, ec);
            if (ec) {
                log_.error("preference store " + path_ + " could not be opened (" + why +
                           ") nor moved aside");
            } else {
                log_.error("preference store " + path_ + " could not be opened (" + why +
                           "); moved aside to " + aside + " and starting empty");
            }
        } else {
            log_.error("preference store " + path_ + " could not be created (" + why + ")");
        }
        if (!open_db()) {
            close_db();
            log_.error("preference store unavailable; keeping preferences in memory only");
        }
    }
}

PreferenceStore::~PreferenceStore() {
    close_db();
}

bool PreferenceStore::open_db() {
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        return false;
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);";
    if (sqlite3_exec(db_, setup, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_stmt* check = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
        return false;
    bool ok = sqlite3_step(check) == SQLITE_ROW &&
              std::string(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) == "ok";
    sqlite3_finalize(check);
    if (!ok) return false;
    if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, ival, sval) VALUES(?, ?, ?)", -1,
                           &upsert_, nullptr) != SQLITE_OK)
        return false;
    load();
    return db_ != nullptr;
}

void PreferenceStore::close_db() {
    if (upsert_) sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void PreferenceStore::load() {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, ival, sval FROM prefs", -1, &q, nullptr) != SQLITE_OK)
        return;
    while (sqlite3_step(q) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        if (sqlite3_column_type(q, 2) != SQLITE_NULL) {
            values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 2)));
        } else {
            values_[key] = static_cast<std::int32_t>(sqlite3_column_int64(q, 1));
        }
    }
    sqlite3_finalize(q);
}

void PreferenceStore::put(const std::string& key, const Value& v) {
    values_[key] = v;
    if (upsert_) {
        sqlite3_reset(upsert_);
        sqlite3_bind_text(upsert_, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (auto* i = std::get_if<std::int32_t>(&v)) {
            sqlite3_bind_int64(upsert_, 2, *i);
            sqlite3_bind_null(upsert_, 3);
        } else {
            const auto& s = std::get<std::string>(v);
            sqlite3_bind_null(upsert_, 2);
            sqlite3_bind_text(upsert_, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        // Autocommit: one durable transaction per write.
        if (sqlite3_step(upsert_) != SQLITE_DONE)
            log_.error("preference write failed for " + key + ": " + sqlite3_errmsg(db_));
    }
    if (observer_) observer_(key, &values_[key]);
}

std::int32_t PreferenceStore::get_int(const std::string& key, std::int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
    return fallback;
}

void PreferenceStore::set_int(const std::string& key, std::int32_t value) {
    put(key, value);
}

std::string PreferenceStore::get_string(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

void PreferenceStore::set_string(const std::string& key, const std::string& value) {
    put(key, value);
}

void PreferenceStore::delete_all() {
    values_.clear();
    if (db_ && sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr) != SQLITE_OK)
        log_.error(std::string("preference delete failed: ") + sqlite3_errmsg(db_));
    if (observer_) observer_("", nullptr);
}

std::vector<std::pair<std::string, PreferenceStore::Value>> PreferenceStore::entries() const {
    std::vector<std::pair<std::string, Value>> out(values_.begin(), values_.end());
    std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
    return out;
}

}  // namespace fl
