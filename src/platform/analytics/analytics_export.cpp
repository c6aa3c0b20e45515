/*
 * Streams kept events out as JSON lines, opening the stores one after another read-only. write()
 * turns each record into one object, with iso_time() for the timestamp and object_of() for the two
 * columns that already hold JSON text.
 */
#include "platform/analytics/analytics_export.hpp"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/analytics/event_store.hpp"

namespace fl {

namespace {

// A column that is not a JSON object (written by something else) still exports as one.
nlohmann::ordered_json object_of(const std::string& text) {
    // With exceptions off, bad text parses to a discarded value, which fails is_object() like an
    // array or a number does. So [1] is exported as {"unparsed":"[1]"}.
    auto j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_object()) return j;
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    if (!text.empty() && text != "{}") o["unparsed"] = text;
    return o;
}

}  // namespace

std::string AnalyticsExport::iso_time(std::int64_t ms) {
    std::int64_t secs = ms / 1000, rest = ms % 1000;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 ms becomes second -1
    // and 999 ms, printed as 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 1000;
        --secs;
    }
    const std::time_t t = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(rest));
    return buf;
}

std::int64_t AnalyticsExport::write(const std::vector<std::string>& stores, std::ostream& out) {
    std::int64_t n = 0;
    for (const std::string& path : stores) {
        EventStore store(path, EventStore::Mode::ReadOnly);
        store.each([&](const EventRecord& e) {
            nlohmann::ordered_json line{{"time", iso_time(e.time_ms)},
                                        {"session", e.session},
                                        {"event", e.event},
                                        {"params", object_of(e.params)},
                                        {"context", object_of(e.context)}};
            // Invalid UTF-8 is replaced, since the default handler would throw midway through the
            // export.
            out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            ++n;
        });
    }
    return n;
}

}  // namespace fl
