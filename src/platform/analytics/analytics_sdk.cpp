/*
 * Stamps each logged event with time, session and context and hands it to an EventWriter, which
 * does the storing. log_event() does its work on the calling thread, up to the append; the check,
 * clear and flush calls are passed on to the writer.
 */
#include "platform/analytics/analytics_sdk.hpp"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/analytics/event_writer.hpp"

namespace fl {

AnalyticsSdk::AnalyticsSdk(Options options, ContextSource context, ErrorHandler on_error)
    : options_(std::move(options)),
      context_(std::move(context)),
      session_(new_session_id()),
      writer_(std::make_unique<EventWriter>(options_.store_path, std::move(on_error))) {}

// Defined here because the unique_ptr needs the complete EventWriter to delete it.
AnalyticsSdk::~AnalyticsSdk() = default;

std::string AnalyticsSdk::new_session_id() {
    std::random_device rd;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char b[16];
    for (auto& x : b) x = static_cast<unsigned char>(byte(rd));
    // Fixes the version and variant bits and keeps the rest random: 0xab becomes 0x4b here, and
    // 0xff becomes 0xbf in byte 8.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // a version 4 UUID
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    char out[37];
    std::snprintf(out, sizeof out,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return out;
}

void AnalyticsSdk::check_and_fix_dependencies_async(CheckDone done) {
    writer_->check(std::move(done), options_.check_result);
}

void AnalyticsSdk::log_event(std::string_view name) {
    log_event(name, {});
}

void AnalyticsSdk::log_event(std::string_view name, std::vector<AnalyticsParameter> parameters) {
    if (!collecting_ || name.empty()) return;
    EventRecord e;
    e.time_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    e.session = session_;
    e.event = std::string(name);
    if (!parameters.empty()) {
        nlohmann::json p = nlohmann::json::object();
        // Each value keeps its JSON type, and a name given twice keeps the last value.
        for (auto& [key, value] : parameters)
            std::visit([&p, &k = key](auto& v) { p[k] = v; }, value);
        e.params = p.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    if (context_) {
        EventContext c = context_();
        nlohmann::ordered_json j{{"scene", c.scene}, {"levelNumber", c.level_number}};
        e.context = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    // The observer goes first, since append() takes the record by move.
    if (observer_) observer_(e);
    writer_->append(std::move(e));
}

void AnalyticsSdk::reset_analytics_data() {
    writer_->clear();
    session_ = new_session_id();
}

void AnalyticsSdk::flush() {
    writer_->flush();
}

}  // namespace fl
