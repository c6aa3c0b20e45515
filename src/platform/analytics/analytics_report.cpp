/*
 * Gathers figures from one or more event stores and prints them as plain text or as an HTML page.
 * find_stores() turns the paths given into a list of distinct store files, read() runs three
 * grouping queries on each and adds the rows up in maps, then moves them into sorted vectors. Both
 * writers only format those vectors, so any number the two outputs share has to be worked out in
 * read() or in Level::left(). Text that comes from a store passes through printable() or
 * escape_html() on its way out.
 */
#include "platform/analytics/analytics_report.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <map>
#include <ostream>
#include <sstream>

#include "platform/analytics/event_store.hpp"

namespace fl {

namespace {

namespace fs = std::filesystem;

// GLOB yields 1 or 0 for each event, so its sum counts the matches. The column order is fixed by
// read(), which picks columns by index.
const char* kSessionQuery =
    "SELECT session, min(time_ms), max(time_ms), count(*),"
    " sum(event GLOB 'Mode_*_Level_*_Started'), sum(event GLOB 'Mode_*_Level_*_Complete')"
    " FROM events GROUP BY session";
const char* kScreenQuery =
    "SELECT event, count(*) FROM events WHERE event GLOB '*_Opened' GROUP BY event";

// Covers both kinds of quote, so the result fits in a quoted attribute as well as in element text.
// Other bytes pass through unchanged, which keeps UTF-8 whole.
std::string escape_html(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Names come from the stores: a terminal must not be steered by what they hold.
std::string printable(std::string_view s) {
    std::string out;
    // The cast matters where char is signed: the bytes of a UTF-8 letter would be negative there,
    // count as less than 0x20 and turn into question marks.
    for (char c : s) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out;
}

// Hours are not wrapped into days and part seconds are cut off: 3725900 ms is 3725 s and prints as
// 1:02:05.
std::string duration_text(std::int64_t ms) {
    const std::int64_t s = ms / 1000;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
    return buf;
}

}  // namespace

std::string AnalyticsReport::utc_text(std::int64_t ms) {
    // Rounds down before 1970 too: -1 ms divides to 0, and the negative remainder takes it to
    // second -1, shown as 23:59:59 on the last day of 1969.
    const std::time_t t = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Each path is tried as a file, then as a folder with its own store, then as a tree to search. The
// first path that yields nothing ends the call with an empty list, dropping what earlier paths
// gave, so a mistyped path can't pass as a smaller report.
std::vector<std::string> AnalyticsReport::find_stores(const std::vector<std::string>& paths,
                                                      std::string& error) {
    std::vector<std::string> out;
    for (const std::string& p : paths) {
        std::error_code ec;
        const fs::file_status st = fs::status(p, ec);
        if (ec || !fs::exists(st)) {
            error = "no such file or folder: " + p;
            return {};
        }
        // A file named outright is taken whatever its name; whether it is a store shows only when
        // read() opens it.
        if (fs::is_regular_file(st)) {
            out.push_back(p);
            continue;
        }
        // A folder that has its own store stands for that store alone, and its subfolders are not
        // searched.
        const fs::path own = fs::path(p) / EventStore::kFileName;
        if (fs::is_regular_file(own, ec)) {
            out.push_back(own.string());
            continue;
        }
        std::vector<std::string> found;
        // The error_code overloads keep the walk from throwing, and folders that deny permission
        // are passed over.
        for (auto it = fs::recursive_directory_iterator(
                 p, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == EventStore::kFileName && it->is_regular_file(ec))
                found.push_back(it->path().string());
        }
        if (found.empty()) {
            error = "no analytics store in " + p;
            return {};
        }
        // Directory iteration has no defined order, so sorting makes the list the same on each
        // run. Only this path's finds are sorted; the paths themselves stay in the order given.
        std::sort(found.begin(), found.end());
        out.insert(out.end(), found.begin(), found.end());
    }
    // A folder named twice, or a store named and found in its folder, counts once.
    std::vector<std::string> unique;
    for (auto& s : out) {
        std::error_code ec;
        // Stores are compared by canonical path, so relative spellings and symbolic links to one
        // file match. A repeat would double its counts in read(), which simply adds. The list
        // keeps the first spelling given, not the canonical one.
        const std::string key = fs::weakly_canonical(s, ec).string();
        bool seen = false;
        for (auto& u : unique) seen = seen || fs::weakly_canonical(u, ec).string() == key;
        if (!seen) unique.push_back(s);
    }
    return unique;
}

AnalyticsReport AnalyticsReport::read(const std::vector<std::string>& stores) {
    AnalyticsReport r;
    // Keyed maps let rows from different stores meet: a session, screen or level present in two
    // files ends up as one entry with summed counts.
    std::map<std::string, Session> sessions;
    std::map<std::string, std::int64_t> screens;
    std::map<std::int64_t, Level> levels;
    for (const std::string& path : stores) {
        EventStore store(path, EventStore::Mode::ReadOnly);
        ++r.store_count;
        r.event_count += store.count();
        store.query(kSessionQuery, [&](const EventStore::Row& row) {
            Session& s = sessions[row.text(0)];
            // A group from the query has at least one event, so a zero count means this entry was
            // only just created. Without the test, min() would compare with the default 0 and
            // first_ms would stay at 1970.
            const bool fresh = s.events == 0;
            s.id = row.text(0);
            s.first_ms = fresh ? row.integer(1) : std::min(s.first_ms, row.integer(1));
            s.last_ms = fresh ? row.integer(2) : std::max(s.last_ms, row.integer(2));
            s.events += row.integer(3);
            s.levels_started += row.integer(4);
            s.levels_completed += row.integer(5);
        });
        store.query(kScreenQuery,
                    [&](const EventStore::Row& row) { screens[row.text(0)] += row.integer(1); });
        store.query(kFunnelQuery, [&](const EventStore::Row& row) {
            if (row.is_null(0)) return;  // an event kept without its context
            // Sums are kept per level and left() is taken from the totals: 5 started and 3
            // completed in one store plus 2 and 2 in another give 7, 5 and 2 left.
            Level& l = levels[row.integer(0)];
            l.level = row.integer(0);
            l.started += row.integer(1);
            l.completed += row.integer(2);
        });
    }
    for (auto& [id, s] : sessions) r.sessions.push_back(s);
    std::sort(r.sessions.begin(), r.sessions.end(),
              [](const Session& a, const Session& b) { return a.first_ms < b.first_ms; });
    for (auto& [name, n] : screens) r.screens.push_back({name, n});
    // The map hands the names over in byte order and a stable sort keeps that order among screens
    // opened equally often.
    std::stable_sort(r.screens.begin(), r.screens.end(),
                     [](const Screen& a, const Screen& b) { return a.opened > b.opened; });
    // The map is keyed by level number, so the levels come out ascending without a sort.
    for (auto& [n, l] : levels) r.levels.push_back(l);
    return r;
}

void AnalyticsReport::write_text(std::ostream& out) const {
    out << "Fareline analytics: " << store_count << (store_count == 1 ? " store, " : " stores, ")
        << sessions.size() << (sessions.size() == 1 ? " session, " : " sessions, ") << event_count
        << " events\n\n";

    // A width holds for the next item only, while left and right stay in force until changed,
    // hence the switches within a row. Header and row widths must be changed together. A
    // 36-character session id leaves two spaces in its column of 38; a longer one pushes the rest
    // of its row to the right.
    out << "Sessions\n";
    out << "  " << std::left << std::setw(38) << "session" << std::setw(21) << "first event (UTC)"
        << std::setw(10) << "length" << std::right << std::setw(8) << "events" << std::setw(9)
        << "started" << std::setw(11) << "completed"
        << "\n";
    // The length runs from first to last event, so a session with a single event shows 0:00:00.
    for (const Session& s : sessions)
        out << "  " << std::left << std::setw(38) << printable(s.id) << std::setw(21)
            << utc_text(s.first_ms) << std::setw(10) << duration_text(s.last_ms - s.first_ms)
            << std::right << std::setw(8) << s.events << std::setw(9) << s.levels_started
            << std::setw(11) << s.levels_completed << "\n";
    if (sessions.empty()) out << "  (none)\n";

    out << "\nScreens opened\n";
    for (const Screen& s : screens)
        out << "  " << std::left << std::setw(44) << printable(s.name) << std::right << std::setw(8)
            << s.opened << "\n";
    if (screens.empty()) out << "  (none)\n";

    out << "\nLevels (by the level number stored when the event was sent)\n";
    out << "  " << std::left << std::setw(8) << "level" << std::right << std::setw(9) << "started"
        << std::setw(11) << "completed" << std::setw(24) << "left before completion"
        << "\n";
    for (const Level& l : levels)
        out << "  " << std::left << std::setw(8) << l.level << std::right << std::setw(9)
            << l.started << std::setw(11) << l.completed << std::setw(24) << l.left() << "\n";
    if (levels.empty()) out << "  (none)\n";
}

void AnalyticsReport::write_html(std::ostream& out) const {
    // Starts at 1 because the bar widths are divided by it, and levels may be empty or hold only
    // completions.
    std::int64_t widest = 1;
    for (const Level& l : levels) widest = std::max(widest, l.started);

    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Fareline analytics</title>\n<style>\n"
           "body{font-family:system-ui,sans-serif;margin:2rem auto;max-width:60rem;color:#1e1e1e;"
           "background:#fafaf7;padding:0 1rem}\n"
           "h1{margin-bottom:.2rem}h2{margin-top:2rem;border-bottom:2px solid #ffc125}\n"
           ".sum{color:#555}table{border-collapse:collapse;width:100%;font-size:.92rem}\n"
           "th,td{text-align:left;padding:.3rem .6rem;border-bottom:1px solid #ddd}\n"
           "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}\n"
           ".key span{display:inline-block;width:.9rem;height:.9rem;margin:0 .3rem 0 1rem;"
           "vertical-align:middle}\n"
           "code{font-size:.85rem}\n</style>\n</head>\n<body>\n";
    out << "<h1>Fareline analytics</h1>\n<p class=\"sum\">" << store_count
        << (store_count == 1 ? " store, " : " stores, ") << sessions.size()
        << (sessions.size() == 1 ? " session, " : " sessions, ") << event_count << " events</p>\n";

    // The funnel: one row per level, started behind completed, what was left in red.
    out << "<h2>Level funnel</h2>\n";
    out << "<p class=\"key\">the whole bar: plays started"
           "<span style=\"background:#3aa655\"></span>completed"
           "<span style=\"background:#d9534f\"></span>left before completion</p>\n";
    const int row_h = 34, label_w = 90, bar_w = 560, pad = 10;
    // Three levels need 3 * 34 + 20 = 122 units. The floor of 40 applied below leaves room for the
    // line of text shown when there are no levels.
    const int height = static_cast<int>(levels.size()) * row_h + 2 * pad;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" aria-label=\"Level funnel\" "
        << "width=\"" << label_w + bar_w + 220 << "\" height=\"" << std::max(height, 40)
        << "\" viewBox=\"0 0 " << label_w + bar_w + 220 << ' ' << std::max(height, 40)
        << "\" font-family=\"system-ui,sans-serif\" font-size=\"14\">\n";
    if (levels.empty())
        out << "<text x=\"0\" y=\"24\" fill=\"#555\">No level was started.</text>\n";
    int y = pad;
    for (const Level& l : levels) {
        // Scales a count so that the level with the most starts fills the bar: with 200 as the
        // widest, 50 plays give 560 * 50 / 200 = 140.
        auto w = [&](std::int64_t n) {
            return static_cast<double>(bar_w) * static_cast<double>(n) /
                   static_cast<double>(widest);
        };
        // Completions are capped at starts so the green part can't outgrow the bar. With 3 started
        // and 5 completed the bar is all green, while the label still says 5.
        const double ws = w(l.started), wc = w(std::min(l.completed, l.started));
        out << "<text x=\"0\" y=\"" << y + 21 << "\">Level " << l.level << "</text>\n";
        out << "<rect x=\"" << label_w << "\" y=\"" << y + 4 << "\" width=\"" << ws
            << "\" height=\"" << row_h - 8 << "\" fill=\"#c9d3e6\"/>\n";
        out << "<rect x=\"" << label_w << "\" y=\"" << y + 4 << "\" width=\"" << wc
            << "\" height=\"" << row_h - 8 << "\" fill=\"#3aa655\"/>\n";
        // The red part begins where the green one ends and takes up the rest of the bar.
        if (l.left() > 0)
            out << "<rect x=\"" << label_w + wc << "\" y=\"" << y + 4 << "\" width=\"" << ws - wc
                << "\" height=\"" << row_h - 8 << "\" fill=\"#d9534f\"/>\n";
        // The label follows the end of its own bar; the 220 units added to the drawing's width
        // give it room beside the longest one.
        out << "<text x=\"" << label_w + ws + 8 << "\" y=\"" << y + 21 << "\" fill=\"#333\">"
            << l.started << " started, " << l.completed << " completed, " << l.left()
            << " left</text>\n";
        y += row_h;
    }
    out << "</svg>\n";

    out << "<h2>Levels</h2>\n<table>\n<tr><th>level</th><th class=\"n\">started</th>"
           "<th class=\"n\">completed</th><th class=\"n\">left before completion</th></tr>\n";
    for (const Level& l : levels)
        out << "<tr><td>" << l.level << "</td><td class=\"n\">" << l.started
            << "</td><td class=\"n\">" << l.completed << "</td><td class=\"n\">" << l.left()
            << "</td></tr>\n";
    out << "</table>\n";

    out << "<h2>Screens opened</h2>\n<table>\n<tr><th>screen</th><th class=\"n\">times</th></tr>\n";
    for (const Screen& s : screens)
        out << "<tr><td><code>" << escape_html(s.name) << "</code></td><td class=\"n\">" << s.opened
            << "</td></tr>\n";
    out << "</table>\n";

    out << "<h2>Sessions</h2>\n<table>\n<tr><th>session</th><th>first event (UTC)</th>"
           "<th>length</th><th class=\"n\">events</th><th class=\"n\">levels started</th>"
           "<th class=\"n\">completed</th></tr>\n";
    for (const Session& s : sessions)
        out << "<tr><td><code>" << escape_html(s.id) << "</code></td><td>" << utc_text(s.first_ms)
            << "</td><td>" << duration_text(s.last_ms - s.first_ms) << "</td><td class=\"n\">"
            << s.events << "</td><td class=\"n\">" << s.levels_started << "</td><td class=\"n\">"
            << s.levels_completed << "</td></tr>\n";
    out << "</table>\n</body>\n</html>\n";
}

}  // namespace fl
