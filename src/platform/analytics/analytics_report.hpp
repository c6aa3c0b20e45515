#pragma once
// What the studio reads from players' analytics stores: sessions, screens opened, and per
// level (the stored level number each event carries) how many plays started, completed
// and were left before completion. One store or many: the same queries over each file.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class AnalyticsReport {
  public:
    // The level funnel as SQL over one store; the report sums it over every store.
    static constexpr std::string_view kFunnelQuery =
        "SELECT json_extract(context, '$.levelNumber') AS level,"
        " sum(event GLOB 'Mode_*_Level_*_Started') AS started,"
        " sum(event GLOB 'Mode_*_Level_*_Complete') AS completed"
        " FROM events"
        " WHERE event GLOB 'Mode_*_Level_*_Started' OR event GLOB 'Mode_*_Level_*_Complete'"
        " GROUP BY level ORDER BY level";

    struct Session {
        std::string id;
        std::int64_t first_ms = 0, last_ms = 0;
        std::int64_t events = 0, levels_started = 0, levels_completed = 0;
    };
    struct Screen {
        std::string name;
        std::int64_t opened = 0;
    };
    struct Level {
        std::int64_t level = 0;
        std::int64_t started = 0, completed = 0;
        // A play that never reached completion: quit, sent home or restarted.
        std::int64_t left() const { return started > completed ? started - completed : 0; }
    };

    // The stores under each path: a store file, a data folder holding one, or a folder of
    // such folders (searched all the way down). Empty with `error` set when a path holds
    // none or does not exist.
    static std::vector<std::string> find_stores(const std::vector<std::string>& paths,
                                                std::string& error);

    // Reads every store. Throws EventStoreError naming the file that could not be read.
    static AnalyticsReport read(const std::vector<std::string>& stores);

    void write_text(std::ostream& out) const;
    // One self-contained page: no outside scripts, styles or fonts.
    void write_html(std::ostream& out) const;

    std::size_t store_count = 0;
    std::int64_t event_count = 0;
    std::vector<Session> sessions;  // oldest first
    std::vector<Screen> screens;    // most opened first
    std::vector<Level> levels;      // by level

    // "2026-12-23 20:10:02" (UTC).
    static std::string utc_text(std::int64_t ms);
};

}  // namespace fl
