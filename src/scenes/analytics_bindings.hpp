#pragma once
// The run's analytics service and the event-log settings, made in code for the scene files
// that name them.
namespace fl {

class GameObject;
class Runtime;

// The run's analytics service and the event-log settings (the splash scene holds them).
void make_analytics_service(Runtime& rt);
// Its two objects, one at a time (scene files name them as procedures).
GameObject* make_log_settings(Runtime& rt);
GameObject* make_analytics_service_object(Runtime& rt);

}  // namespace fl
