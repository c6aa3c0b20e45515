// The studio's report and export over a small fixture of two players' stores.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/analytics/analytics_export.hpp"
#include "platform/analytics/analytics_report.hpp"
#include "platform/analytics/event_store.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as empty
// text, so a caller sees a failed match and not an exception.
std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Gives each test two freshly filled stores, one for player a and one for player b, under a folder
// named after the process.
struct Players : ::testing::Test {
    void SetUp() override {
        root = fs::temp_directory_path() / ("fareline-report-" + std::to_string(::getpid()));
        fs::remove_all(root);
        for (const char* p : {"a", "b"}) {
            const fs::path dir = root / "players" / p;
            fs::create_directories(dir);
            const std::string store = (dir / EventStore::kFileName).string();
            { EventStore create(store); }
            // EventStore has made the file and closed it again by now, so the fixture's SQL runs
            // over a plain SQLite handle against the real layout.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
            const std::string sql = read_text(fs::path(FARELINE_TEST_DATA) / "analytics" /
                                              (std::string("player_") + p + ".sql"));
            char* err = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK)
                << (err ? err : "");
            // SQLite sets err only when the script fails, and sqlite3_free accepts null, so no
            // check is needed.
            sqlite3_free(err);
            sqlite3_close(db);
        }
    }
    void TearDown() override { fs::remove_all(root); }
    // Called without a name it gives the players folder itself, under which find_stores finds both
    // stores.
    std::string folder(const char* p = "") const { return (root / "players" / p).string(); }

    fs::path root;
};

TEST_F(Players, ReportCountsSessionsScreensAndTheLevelFunnelOverEveryStore) {
    std::string error;
    const auto from_folder = AnalyticsReport::find_stores({folder()}, error);
    ASSERT_EQ(from_folder.size(), 2u) << error;
    // The same stores named one by one, one of them twice.
    EXPECT_EQ(AnalyticsReport::find_stores({folder("a"), folder("b"), folder("a")}, error),
              from_folder);

    const AnalyticsReport r = AnalyticsReport::read(from_folder);
    EXPECT_EQ(r.store_count, 2u);
    EXPECT_EQ(r.event_count, 26);
    ASSERT_EQ(r.sessions.size(), 3u);
    // Player a has two sessions and player b one; the order is by store, then a-1 before a-2.
    EXPECT_EQ(r.sessions[0].id, "a-1");
    EXPECT_EQ(r.sessions[0].events, 13);
    EXPECT_EQ(r.sessions[0].levels_started, 3);
    EXPECT_EQ(r.sessions[0].levels_completed, 2);
    EXPECT_EQ(r.sessions[1].id, "a-2");
    EXPECT_EQ(r.sessions[2].id, "b-1");

    struct Row {
        std::int64_t level, started, completed, left;
        // ElementsAre compares whole rows, so Row needs equality.
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> funnel;
    for (auto& l : r.levels) funnel.push_back({l.level, l.started, l.completed, l.left()});
    // Those left are the started less the completed: 3 - 2 = 1 on level 1, and 2 - 1 = 1 on levels
    // 2 and 3.
    EXPECT_THAT(funnel, ElementsAre(Row{1, 3, 2, 1}, Row{2, 2, 1, 1}, Row{3, 2, 1, 1}));

    ASSERT_FALSE(r.screens.empty());
    EXPECT_EQ(r.screens[0].name, "MainMenu_Screen_Opened");
    EXPECT_EQ(r.screens[0].opened, 3);

    std::ostringstream text;
    r.write_text(text);
    EXPECT_THAT(text.str(), HasSubstr("2 stores, 3 sessions, 26 events"));
    EXPECT_THAT(text.str(), HasSubstr("2026-12-23 04:26:40"));

    std::ostringstream html;
    r.write_html(html);
    const std::string page = html.str();
    EXPECT_THAT(page, HasSubstr("<svg"));
    EXPECT_THAT(page, HasSubstr("3 started, 2 completed, 1 left"));
    // An event name that holds markup must come out escaped, so the browser prints it; the check
    // below rules out the raw tag.
    EXPECT_THAT(page, HasSubstr("&lt;script&gt;alert(1)&lt;/script&gt;_Opened"));
    // Self-contained: nothing for the browser to fetch or run.
    for (const char* outside : {"<script", "src=", "href=", "<link", "@import", "url("})
        EXPECT_THAT(page, Not(HasSubstr(outside))) << outside;
}

TEST_F(Players, ExportWritesOneWarehouseRowPerEvent) {
    std::string error;
    std::ostringstream out;
    // The return value is the number of rows written, the same 26 events the report counts.
    EXPECT_EQ(AnalyticsExport::write(AnalyticsReport::find_stores({folder()}, error), out), 26);
    std::istringstream in(out.str());
    // The ordered type keeps keys as they were written. Plain nlohmann::json sorts them, and the
    // check on column order below would then say nothing.
    std::vector<nlohmann::ordered_json> rows;
    for (std::string line; std::getline(in, line);)
        rows.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(rows.size(), 26u);
    std::vector<std::string> keys;
    for (auto& [k, v] : rows[0].items()) keys.push_back(k);
    EXPECT_THAT(keys, ElementsAre("time", "session", "event", "params", "context"));
    EXPECT_EQ(rows[0]["time"], "2026-12-23T04:26:40.000Z");
    // The context comes out as a nested object, not as a string of JSON, so it can be indexed
    // directly.
    EXPECT_EQ(rows[0]["context"]["scene"], "Splash");
    const auto& level_up = rows[16];
    EXPECT_EQ(level_up["event"], "level_up");
    EXPECT_EQ(level_up["params"]["level"], 5);
    EXPECT_EQ(level_up["params"]["character"], "mrspoon");
    // An event without context still has the key, holding an empty object and not null, so rows
    // keep one shape.
    EXPECT_EQ(rows[25]["context"], nlohmann::ordered_json::object());
    // Times before 1970 must round down: -1 ms is second -1 plus 999 ms. Rounding toward zero
    // would give second 0 and a negative fraction.
    EXPECT_EQ(AnalyticsExport::iso_time(-1), "1969-12-31T23:59:59.999Z");
}

// Runs the built program through the shell with its output and errors together in `out`, which
// each call overwrites. The single quotes keep paths with spaces whole, so a path must not contain
// one itself. Returns the exit code, or -1 if there was no normal exit.
int fareline(const std::string& args, const fs::path& out) {
    const std::string cmd = std::string("'") + FARELINE_BINARY + "' analytics " + args + " >'" +
                            out.string() + "' 2>&1";
    const int raw = std::system(cmd.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Three exit codes are told apart: 0 for success, 1 when data cannot be read or the page cannot be
// written, and 2 for a command line that makes no sense.
TEST_F(Players, CommandLineReportsExportsAndRefusesWhatItCannotRead) {
    const fs::path out = root / "out.txt", page = root / "report.html";
    EXPECT_EQ(fareline("report --data-dir '" + folder() + "' --html '" + page.string() + "'", out),
              0);
    EXPECT_THAT(read_text(out), HasSubstr("3 sessions"));
    EXPECT_THAT(read_text(page), HasSubstr("</html>"));

    EXPECT_EQ(
        fareline("export --data-dir '" + folder("a") + "' --data-dir '" + folder("b") + "'", out),
        0);
    const std::string rows = read_text(out);
    // Errors land in the same file, so a stray warning line would push this count past 26.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 26);

    fs::create_directories(root / "empty");
    EXPECT_EQ(fareline("report --data-dir '" + (root / "empty").string() + "'", out), 1);
    EXPECT_THAT(read_text(out), HasSubstr("no analytics store in"));
    // The name is right but the content is not, so this store is found and fails on reading,
    // unlike the empty folder above where nothing is found.
    std::ofstream(root / "empty" / EventStore::kFileName) << "not a database at all, sorry...";
    EXPECT_EQ(fareline("export --data-dir '" + (root / "empty").string() + "'", out), 1);
    // Missing parent folders of the page are not created.
    EXPECT_EQ(fareline("report --data-dir '" + folder() + "' --html '" +
                           (root / "no" / "such" / "x.html").string() + "'",
                       out),
              1);
    // Misuse comes in three kinds: an unknown command, an option that export does not take, and an
    // option without its value.
    EXPECT_EQ(fareline("summarise", out), 2);
    EXPECT_EQ(fareline("export --html x", out), 2);
    EXPECT_EQ(fareline("report --data-dir", out), 2);
}

}  // namespace
}  // namespace fl
