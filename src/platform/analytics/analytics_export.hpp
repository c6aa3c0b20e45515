#pragma once
// Kept events as newline-delimited JSON, one event a line, for a warehouse to load:
// {"time":"2026-12-23T20:10:02.123Z","session":"...","event":"...","params":{},"context":{}}
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace fl {

class AnalyticsExport {
  public:
    // Every event of every store, each store oldest first. Returns the number of events.
    // Throws EventStoreError naming the store that could not be read.
    static std::int64_t write(const std::vector<std::string>& stores, std::ostream& out);

    // ISO 8601 in UTC with milliseconds.
    static std::string iso_time(std::int64_t ms);
};

}  // namespace fl
