#include "analytics/analytics_service.hpp"

#include <future>
#include <mutex>
#include <vector>

#include "analytics/event_logger.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "platform/analytics/event_store.hpp"
#include "state/pref_keys.hpp"

namespace fl {

AnalyticsService* AnalyticsService::Instance = nullptr;

// Lines the SDK's worker has to say, written to the platform log on the main thread.
struct AnalyticsService::WorkerLines {
    std::mutex mutex;
    std::vector<std::string> lines;

    void put(std::string line) {
        std::lock_guard lock(mutex);
        lines.push_back(std::move(line));
    }
    void write_to(Log& log) {
        std::vector<std::string> out;
        {
            std::lock_guard lock(mutex);
            out.swap(lines);
        }
        for (auto& l : out) log.error("analytics: " + l);
    }
};

AnalyticsService* AnalyticsService::shared(Runtime& rt) {
    if (Instance) return Instance;
    if (auto* s = rt.find_component<AnalyticsService>()) return s;
    if (rt.quitting()) return nullptr;
    return rt.create("AnalyticsService")->add<AnalyticsService>();
}

AnalyticsService::AnalyticsService() = default;

AnalyticsService::~AnalyticsService() {
    // A runtime torn down without its destroy steps still must not leave the field behind.
    if (Instance == this) Instance = nullptr;
    *alive_ = false;
    sdk_.reset();
}

void AnalyticsService::awake() {
    if (!claim_singleton(Instance, this)) return;
    Runtime& rt = runtime();
    logEvents.clear();
    EventLogger::set_folder(rt.app().data_dir());

    Application& app = rt.app();
    Log& log = rt.log();
    auto lines = std::make_shared<WorkerLines>();
    AnalyticsSdk::Options options;
    // A run whose preferences live in memory (tests) keeps its events in memory too.
    if (!rt.prefs().path().empty())
        options.store_path = rt.app().data_dir() + "/" + std::string(EventStore::kFileName);
    options.check_result = sdk_check_result;
    sdk_ = std::make_unique<AnalyticsSdk>(
        std::move(options),
        [&rt] {
            return EventContext{rt.scenes().active_name(),
                                rt.prefs().get_int(std::string(keys::kLevelNumber))};
        },
        [&app, &log, lines](const std::string& what) {
            lines->put(what);
            app.post([&log, lines] { lines->write_to(log); });
        });
    worker_lines_ = lines;
    // The check's result is handed to the main thread before it touches anything here.
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> answer = answered->get_future();
    sdk_->check_and_fix_dependencies_async(
        [&app, this, alive = std::weak_ptr<bool>(alive_), answered](DependencyStatus status) {
            app.post([this, alive, status] {
                auto a = alive.lock();
                if (a && *a) on_dependencies_checked(status);
            });
            answered->set_value();
        });
    // Headless frames run faster than the clock: without this wait, which moments come
    // before initialisation (and go unreported) would depend on the machine's speed.
    // The answer still arrives through the main thread's queue, on the next frame.
    if (rt.headless()) answer.wait();
}

void AnalyticsService::on_dependencies_checked(DependencyStatus status) {
    dependencyStatus = status;
    if (status == DependencyStatus::Available) {
        InitializeAnalytics();
        return;
    }
    runtime().log().error("Could not resolve all analytics dependencies: " +
                          std::string(to_string(status)));
}

void AnalyticsService::InitializeAnalytics() {
    // A lost event-log line never stops a step: each one goes on regardless.
    DebugLog("Enabling data collection.");
    sdk_->set_analytics_collection_enabled(true);
    InitSuccessful = true;
    DebugLog("Set user properties.");
    analyticsInitialized = true;
    AnalyticsLogin();
    DequeueLog();
}

void AnalyticsService::LogEvent(const std::string& info) {
    logEvents.push_back(info);
    DebugLog(info);
    if (analyticsInitialized) DequeueLog();
}

void AnalyticsService::LogEvent(const std::string& info, const std::string& parameterName,
                                std::int32_t parameterValue) {
    if (sdk_) sdk_->log_event(info, {{parameterName, std::int64_t{parameterValue}}});
}

void AnalyticsService::DebugLog(const std::string& s) {
    if (!IsLogEnabled) return;
    try {
        EventLogger::Log(*this, s);
    } catch (const EventLogError& e) {
        runtime().log().error(std::string("AnalyticsService: event log line lost: ") + e.what());
    }
}

void AnalyticsService::DequeueLog() {
    // One drain at a time: a second would halve the spacing and could reorder events.
    if (draining_ || logEvents.empty()) return;
    // A service being torn down can start no routine: what it holds goes at once.
    if (logEvents.size() >= 2 && !is_active_and_enabled()) {
        while (!logEvents.empty()) {
            send(logEvents.front());
            logEvents.pop_front();
        }
        return;
    }
    if (logEvents.size() >= 2) {
        draining_ = true;
        start_routine(drain());
        return;
    }
    std::string name = std::move(logEvents.front());
    logEvents.pop_front();
    send(name);
}

Routine AnalyticsService::drain() {
    while (!logEvents.empty()) {
        co_await wait_real_seconds(kDrainSpacing);
        if (logEvents.empty()) break;
        std::string name = std::move(logEvents.front());
        logEvents.pop_front();
        send(name);
    }
    draining_ = false;
}

void AnalyticsService::send(const std::string& name) {
    if (sdk_) sdk_->log_event(name);
}

void AnalyticsService::AnalyticsLogin() {
    DebugLog("Logging a login event.");
    if (sdk_) sdk_->log_event(AnalyticsSdk::kEventLogin);
}

void AnalyticsService::AnalyticsProgress() {
    DebugLog("Logging a progress event.");
    if (sdk_) sdk_->log_event("progress", {{"percent", 0.4}});
}

void AnalyticsService::AnalyticsScore() {
    DebugLog("Logging a post-score event.");
    if (sdk_)
        sdk_->log_event(AnalyticsSdk::kEventPostScore,
                        {{std::string(AnalyticsSdk::kParameterScore), std::int64_t{42}}});
}

void AnalyticsService::AnalyticsGroupJoin() {
    DebugLog("Logging a group join event.");
    if (sdk_)
        sdk_->log_event(AnalyticsSdk::kEventJoinGroup,
                        {{std::string(AnalyticsSdk::kParameterGroupId), "spoon_welders"}});
}

void AnalyticsService::AnalyticsLevelUp() {
    DebugLog("Logging a level up event.");
    if (sdk_)
        sdk_->log_event(AnalyticsSdk::kEventLevelUp,
                        {{std::string(AnalyticsSdk::kParameterLevel), std::int64_t{5}},
                         {std::string(AnalyticsSdk::kParameterCharacter), "mrspoon"},
                         {"hit_accuracy", 3.14}});
}

void AnalyticsService::ResetAnalyticsData() {
    DebugLog("Reset analytics data.");
    if (sdk_) sdk_->reset_analytics_data();
}

void AnalyticsService::on_disable() {
    // Routines end with deactivation; a drain that was cut off must not block the next.
    draining_ = false;
}

void AnalyticsService::on_application_quit() {
    if (Instance != this || !sdk_) return;
    // A clean quit keeps what is still waiting: no spacing is owed to a run that ends.
    if (analyticsInitialized)
        while (!logEvents.empty()) {
            std::string name = std::move(logEvents.front());
            logEvents.pop_front();
            send(name);
        }
    sdk_->flush();
    if (worker_lines_) worker_lines_->write_to(runtime().log());
}

void AnalyticsService::on_destroy() {
    if (Instance == this) Instance = nullptr;
    *alive_ = false;
    // Joins the SDK's worker, which writes whatever it still holds.
    sdk_.reset();
    if (worker_lines_) worker_lines_->write_to(runtime().log());
}

}  // namespace fl
