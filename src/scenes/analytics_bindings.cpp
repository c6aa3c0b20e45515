#include "scenes/analytics_bindings.hpp"

#include "analytics/analytics_listener.hpp"
#include "analytics/analytics_service.hpp"
#include "analytics/log_settings.hpp"
#include "analytics/panel_moments.hpp"
#include "engine/button.hpp"
#include "engine/runtime.hpp"
#include "frontend/loading.hpp"
#include "frontend/mainmenu.hpp"
#include "frontend/splash.hpp"
#include "level/game_manager.hpp"
#include "scenes/ui_builder.hpp"

namespace fl {

namespace {

using Handler = void (AnalyticsListener::*)();

AnalyticsListener* make_listener(Runtime& rt) {
    return rt.create("AnalyticsListener")->add<AnalyticsListener>();
}

void bind_panel(GameObject* panel, AnalyticsListener* l, Handler opened, Handler closed) {
    if (!panel) return;
    auto* m = panel->add<PanelMoments>();
    m->opened = [l, opened] { (l->*opened)(); };
    m->closed = [l, closed] { (l->*closed)(); };
}

// Reported before the button's own work, as the press comes before what it opens.
void bind_button(GameObject* root, const char* handler, AnalyticsListener* l, Handler fn,
                 const char* name) {
    Button* b = ui::find_button(root, handler);
    if (!b) return;
    b->on_click.insert(b->on_click.begin(), {name, [l, fn] { (l->*fn)(); }});
}

}  // namespace

void make_analytics_service(Runtime& rt) {
    // The log's switch and file first, so the service's first lines find them.
    rt.create("LogSettings")->add<LogSettings>();
    rt.create("AnalyticsService")->add<AnalyticsService>();
}

void bind_splash_analytics(Runtime& rt, Splash& splash) {
    AnalyticsListener* l = make_listener(rt);
    bind_panel(splash.PrivacypolicyBg, l, &AnalyticsListener::UserConsent_Panel_Opened,
               &AnalyticsListener::UserConsent_Panel_Closed);
    bind_button(splash.PrivacypolicyBg, "LoadScene", l, &AnalyticsListener::UserConsentYes_BtnClick,
                "UserConsentYes_BtnClick");
    bind_button(splash.PrivacypolicyBg, "GameQuit", l, &AnalyticsListener::UserConsentNo_BtnClick,
                "UserConsentNo_BtnClick");
}

void bind_consent_analytics(Runtime& rt, Loading& loading) {
    AnalyticsListener* l = make_listener(rt);
    bind_panel(loading.privacypanel, l, &AnalyticsListener::UserConsent_Panel_Opened,
               &AnalyticsListener::UserConsent_Panel_Closed);
    bind_button(loading.privacypanel, "accept", l, &AnalyticsListener::UserConsentYes_BtnClick,
                "UserConsentYes_BtnClick");
}

void bind_menu_analytics(Runtime& rt, mainmenu& m) {
    AnalyticsListener* l = make_listener(rt);
    using A = AnalyticsListener;
    bind_panel(m.mainpanel, l, &A::MenuScreenOpen, &A::MenuScreenClose);
    bind_panel(m.exittPanel, l, &A::Exit_Panel_Opened, &A::Exit_Panel_Closed);
    bind_panel(m.garagepanel, l, &A::carSelectionOpen, &A::carSelectionclose);
    bind_panel(m.modepanel, l, &A::ModeSelectionOpen, &A::ModeSelectionClose);
    bind_panel(m.levelPanel, l, &A::LevelSelectionOpen, &A::LevelSelectionClose);
}

void bind_gameplay_analytics(Runtime& rt, GameManager& gm) {
    AnalyticsListener* l = make_listener(rt);
    using A = AnalyticsListener;
    // The scene's own opening and closing is the listener object's: after the listener on
    // it, so the level numbers are taken before the level is reported.
    bind_panel(l->game_object(), l, &A::GamePlay_Scene_Opened, &A::GamePlay_Scene_Closed);
    bind_panel(gm.pauseMenu, l, &A::Pause_Panel_Opened, &A::Pause_Panel_Closed);
    bind_panel(gm.completepanel, l, &A::LevelComplete_Panel_Opened, &A::LevelComplete_Panel_Closed);
    // No level-failed panel exists: those two handlers are bound to nothing.
}

}  // namespace fl
