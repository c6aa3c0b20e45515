#pragma once
// The analytics SDK's durable store: an SQLite database of kept events. Every append is
// one transaction, so a kill mid-write leaves the store as it was before that append.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/analytics/event_record.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace fl {

class EventStoreError : public std::runtime_error {
  public:
    EventStoreError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }  // the SQLite result code

  private:
    int code_;
};

class EventStore {
  public:
    static constexpr std::string_view kFileName = "analytics.sqlite3";

    enum class Mode { ReadWrite, ReadOnly };

    // An empty path keeps the store in memory. Throws EventStoreError naming the file.
    explicit EventStore(std::string path, Mode mode = Mode::ReadWrite);
    ~EventStore();
    EventStore(const EventStore&) = delete;
    EventStore& operator=(const EventStore&) = delete;

    const std::string& path() const { return path_; }

    // Whether SQLite finds the file sound.
    bool quick_check();

    // All of them or none. Throws EventStoreError.
    void append(std::span<const EventRecord> events);
    void clear();

    // A row of a query's result.
    class Row {
      public:
        explicit Row(sqlite3_stmt* s) : s_(s) {}
        std::string text(int column) const;
        std::int64_t integer(int column) const;
        bool is_null(int column) const;

      private:
        sqlite3_stmt* s_;
    };
    // Runs a read-only statement over the store's `events` table. Throws EventStoreError.
    void query(std::string_view sql, const std::function<void(const Row&)>& row) const;

    std::int64_t count() const;
    // Every event, oldest first.
    void each(const std::function<void(const EventRecord&)>& fn) const;

  private:
    [[noreturn]] void fail(const std::string& what, int code) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace fl
