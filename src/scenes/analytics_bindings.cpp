#include "scenes/analytics_bindings.hpp"

#include "analytics/analytics_service.hpp"
#include "analytics/log_settings.hpp"
#include "engine/component_registry.hpp"
#include "engine/runtime.hpp"

namespace fl {

GameObject* make_log_settings(Runtime& rt) {
    GameObject* o = rt.create("LogSettings");
    o->add<LogSettings>();
    ComponentRegistry::mark_built_by(o, "log_settings");
    return o;
}

GameObject* make_analytics_service_object(Runtime& rt) {
    GameObject* o = rt.create("AnalyticsService");
    o->add<AnalyticsService>();
    ComponentRegistry::mark_built_by(o, "analytics_service");
    return o;
}

void make_analytics_service(Runtime& rt) {
    // The log's switch and file first, so the service's first lines find them.
    make_log_settings(rt);
    make_analytics_service_object(rt);
}

}  // namespace fl
