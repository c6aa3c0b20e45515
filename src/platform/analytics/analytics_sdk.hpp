#pragma once
// Our analytics SDK: a dependency check on a worker thread, a collection switch, named
// events with optional typed parameters, and reset. Every kept event carries the session
// and the context of the moment (scene, stored level number) and goes to the durable
// store off the main thread. Called on the main thread; callbacks come from the worker.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics/analytics_parameter.hpp"
#include "platform/analytics/dependency_status.hpp"
#include "platform/analytics/event_context.hpp"
#include "platform/analytics/event_record.hpp"

namespace fl {

class EventWriter;

class AnalyticsSdk {
  public:
    // Predefined events and parameters.
    static constexpr std::string_view kEventLogin = "login";
    static constexpr std::string_view kEventPostScore = "post_score";
    static constexpr std::string_view kEventJoinGroup = "join_group";
    static constexpr std::string_view kEventLevelUp = "level_up";
    static constexpr std::string_view kParameterScore = "score";
    static constexpr std::string_view kParameterGroupId = "group_id";
    static constexpr std::string_view kParameterLevel = "level";
    static constexpr std::string_view kParameterCharacter = "character";

    struct Options {
        std::string store_path;  // empty: events are kept in memory
        // What the dependency check reports instead of its own finding (tests).
        std::optional<DependencyStatus> check_result;
    };
    // Main thread, at each logged event.
    using ContextSource = std::function<EventContext()>;
    // Worker thread.
    using ErrorHandler = std::function<void(const std::string&)>;
    using CheckDone = std::function<void(DependencyStatus)>;
    // Main thread: told of every event the SDK keeps, as it keeps it.
    using Observer = std::function<void(const EventRecord&)>;

    AnalyticsSdk(Options options, ContextSource context, ErrorHandler on_error);
    // Writes everything kept so far before it returns.
    ~AnalyticsSdk();
    AnalyticsSdk(const AnalyticsSdk&) = delete;
    AnalyticsSdk& operator=(const AnalyticsSdk&) = delete;

    // Checks (and where it can, fixes) what the SDK needs: its folder and its store. `done`
    // runs on the worker thread.
    void check_and_fix_dependencies_async(CheckDone done);

    // Off until the game switches it on: events logged while off are not kept.
    void set_analytics_collection_enabled(bool on) { collecting_ = on; }
    bool analytics_collection_enabled() const { return collecting_; }

    void log_event(std::string_view name);
    void log_event(std::string_view name, std::vector<AnalyticsParameter> parameters);

    // Forgets every kept event and starts a new session.
    void reset_analytics_data();

    // Returns once every event logged so far is in the store.
    void flush();

    const std::string& session_id() const { return session_; }
    void set_observer(Observer o) { observer_ = std::move(o); }

    static std::string new_session_id();

  private:
    Options options_;
    ContextSource context_;
    Observer observer_;
    std::string session_;
    std::atomic<bool> collecting_{false};
    std::unique_ptr<EventWriter> writer_;
};

}  // namespace fl
