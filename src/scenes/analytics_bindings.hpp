#pragma once
// Where each scene reports to analytics: its AnalyticsListener object and which panel and
// button moments call which handler. Called by the scene builders once their panels exist.
namespace fl {

class GameObject;
class Runtime;
class GameManager;

// The run's analytics service and the event-log settings (the splash scene holds them).
void make_analytics_service(Runtime& rt);
// Its two objects, one at a time (scene files name them as procedures).
GameObject* make_log_settings(Runtime& rt);
GameObject* make_analytics_service_object(Runtime& rt);

void bind_gameplay_analytics(Runtime& rt, GameManager& gm);

}  // namespace fl
