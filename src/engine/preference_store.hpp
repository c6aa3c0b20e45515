#pragma once
// The persistent key-value store of 32-bit integers and texts. Reads come from memory;
// every write is committed to SQLite before the call returns.
#include <cstdint>
#include <functional>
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
    // An empty path keeps the store in memory only.
    PreferenceStore(std::string path, Log& log);
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    std::int32_t get_int(const std::string& key, std::int32_t fallback = 0) const;
    void set_int(const std::string& key, std::int32_t value);
    std::string get_string(const std::string& key, const std::string& fallback = "") const;
    void set_string(const std::string& key, const std::string& value);
    bool has_key(const std::string& key) const { return values_.count(key) != 0; }
    void delete_all();

    using Value = std::variant<std::int32_t, std::string>;
    // Sorted by key.
    std::vector<std::pair<std::string, Value>> entries() const;

    // Told of every write (key, value) and of delete_all (empty key).
    using Observer = std::function<void(const std::string&, const Value*)>;
    void set_observer(Observer o) { observer_ = std::move(o); }

    const std::string& path() const { return path_; }
    // False when a file was asked for but could not be used (values live in memory only).
    bool persistent() const { return path_.empty() || db_ != nullptr; }

  private:
    bool open_db();
    void close_db();
    void load();
    void put(const std::string& key, const Value& v);

    std::string path_;
    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::unordered_map<std::string, Value> values_;
    Observer observer_;
};

}  // namespace fl
