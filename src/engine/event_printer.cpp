#include "engine/event_printer.hpp"

#include <cmath>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/runtime.hpp"

namespace fl {

void EventPrinter::attach(Runtime& rt, std::ostream& out) {
    // Shared by the three callbacks, so none outlives the printer whatever the teardown order.
    auto p = std::make_shared<EventPrinter>(rt, out);
    rt.set_event_sink([p](const nlohmann::ordered_json& ev) { p->event(ev); });
    rt.log().add_sink([p](LogLevel lv, const std::string& text) { p->log_line(lv, text); });
    rt.prefs().set_observer([p](const std::string& key, const PreferenceStore::Value* v) {
        if (!v) {
            p->event(nlohmann::ordered_json{{"event", "pref"}, {"cleared", true}});
        } else if (auto* i = std::get_if<std::int32_t>(v)) {
            p->event(nlohmann::ordered_json{{"event", "pref"}, {"key", key}, {"value", *i}});
        } else {
            p->event(nlohmann::ordered_json{
                {"event", "pref"}, {"key", key}, {"value", std::get<std::string>(*v)}});
        }
    });
}

EventPrinter::EventPrinter(Runtime& rt, std::ostream& out)
    : runtime_(rt), log_(rt.log()), out_(out) {}

void EventPrinter::event(const nlohmann::ordered_json& ev) {
    print(runtime_.time().time, ev);
}

void EventPrinter::log_line(LogLevel level, const std::string& text) {
    // Only the main thread may read the runtime's clock.
    double t = log_.on_main_thread() ? runtime_.time().time : log_.time();
    print(t, nlohmann::ordered_json{{"event", "log"}, {"level", to_string(level)}, {"text", text}});
}

void EventPrinter::print(double t, const nlohmann::ordered_json& ev) {
    nlohmann::ordered_json line;
    line["t"] = std::round(t * 100.0) / 100.0;
    for (auto& [k, v] : ev.items()) line[k] = v;
    // A stored text need not be UTF-8; the line must still print.
    std::string s = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::lock_guard lock(mutex_);
    out_ << s << "\n";
    out_.flush();
}

}  // namespace fl
