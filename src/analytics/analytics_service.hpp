#pragma once
// The one analytics service of a run: starts the SDK, queues event names until it can
// send them, sends a backlog spaced out in real time, and mirrors every event name and
// set-up step as a line of the event log. Survives scene loads.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "engine/behaviour.hpp"
#include "platform/analytics/dependency_status.hpp"

namespace fl {

class AnalyticsSdk;

class AnalyticsService : public Behaviour {
  public:
    static AnalyticsService* Instance;

    // The registered service; else one in a loaded scene; else a new object named after
    // the class. Null only once the run is quitting, when nothing new should start.
    static AnalyticsService* shared(Runtime& rt);

    // A backlog goes out one event per this many real-time seconds.
    static constexpr double kDrainSpacing = 0.1;

    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool analyticsInitialized = false;
    std::deque<std::string> logEvents;
    bool IsLogEnabled = true;
    bool InitSuccessful = false;

    // What the SDK's dependency check reports instead of its own finding (tests); set
    // before the object is first activated.
    std::optional<DependencyStatus> sdk_check_result;

    AnalyticsService();
    ~AnalyticsService() override;
    void awake() override;
    void on_disable() override;
    void on_application_quit() override;
    void on_destroy() override;

    void LogEvent(const std::string& info);
    void LogEvent(const std::string& info, const std::string& parameterName,
                  std::int32_t parameterValue);
    void DebugLog(const std::string& s);
    void AnalyticsLogin();
    void AnalyticsProgress();
    void AnalyticsScore();
    void AnalyticsGroupJoin();
    void AnalyticsLevelUp();
    void ResetAnalyticsData();

    AnalyticsSdk* sdk() const { return sdk_.get(); }
    bool draining() const { return draining_; }

  private:
    struct WorkerLines;
    void on_dependencies_checked(DependencyStatus status);
    void InitializeAnalytics();
    void DequeueLog();
    Routine drain();
    void send(const std::string& name);

    std::unique_ptr<AnalyticsSdk> sdk_;
    std::shared_ptr<WorkerLines> worker_lines_;
    // Lets closures the SDK's worker posts know whether this service is still there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool draining_ = false;
};

}  // namespace fl
