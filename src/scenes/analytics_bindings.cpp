#include "scenes/analytics_bindings.hpp"

#include "analytics/analytics_listener.hpp"
#include "analytics/analytics_service.hpp"
#include "analytics/log_settings.hpp"
#include "analytics/panel_moments.hpp"
#include "engine/component_registry.hpp"
#include "engine/runtime.hpp"
#include "level/game_manager.hpp"

namespace fl {

namespace {

using A = AnalyticsListener;
using Handler = void (A::*)();

AnalyticsListener* make_listener(Runtime& rt) {
    return rt.create("AnalyticsListener")->add<AnalyticsListener>();
}

void bind_panel(GameObject* panel, AnalyticsListener* l, Handler opened, const char* opened_name,
                Handler closed, const char* closed_name) {
    if (!panel) return;
    auto* m = panel->add<PanelMoments>();
    m->opened = [l, opened] { (l->*opened)(); };
    m->closed = [l, closed] { (l->*closed)(); };
    m->opened_handler = opened_name;
    m->closed_handler = closed_name;
}

// The handlers' names as the listener declares them.
#define FL_HANDLERS(opened, closed) &A::opened, #opened, &A::closed, #closed

}  // namespace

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

void bind_gameplay_analytics(Runtime& rt, GameManager& gm) {
    AnalyticsListener* l = make_listener(rt);
    // The scene's own opening and closing is the listener object's: after the listener on
    // it, so the level numbers are taken before the level is reported.
    bind_panel(l->game_object(), l, FL_HANDLERS(GamePlay_Scene_Opened, GamePlay_Scene_Closed));
    bind_panel(gm.pauseMenu, l, FL_HANDLERS(Pause_Panel_Opened, Pause_Panel_Closed));
    bind_panel(gm.completepanel, l,
               FL_HANDLERS(LevelComplete_Panel_Opened, LevelComplete_Panel_Closed));
    // No level-failed panel exists: those two handlers are bound to nothing.
}

#undef FL_HANDLERS

}  // namespace fl
