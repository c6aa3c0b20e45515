// The splash, consent and analytics components in scene files, and the procedures that make
// the run's services.
#include "ads/canvas_setting.hpp"
#include "ads/gdpr_script.hpp"
#include "analytics/analytics_listener.hpp"
#include "analytics/panel_moments.hpp"
#include "engine/canvas.hpp"
#include "engine/runtime.hpp"
#include "engine/slider.hpp"
#include "frontend/links.hpp"
#include "frontend/loading.hpp"
#include "frontend/splash.hpp"
#include "scenes/ad_placement.hpp"
#include "scenes/analytics_bindings.hpp"
#include "scenes/game_registry.hpp"
#include "scenes/save_manager_object.hpp"

namespace fl {

namespace {

// A panel moment: the handler it calls and the object whose component has it.
ComponentRegistry::Field moment(const char* name, std::function<void()> PanelMoments::*fn,
                                std::string PanelMoments::*handler) {
    return {name,
            [fn, handler](const Behaviour& b, SceneWriteContext& c) -> SceneJson {
                const auto& m = static_cast<const PanelMoments&>(b);
                if (m.*handler == "") {
                    if (m.*fn) throw FieldError("calls something with no handler name");
                    return nullptr;
                }
                return {{"target", c.handler_target(m.*handler)}, {"handler", m.*handler}};
            },
            [fn, handler](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                auto& m = static_cast<PanelMoments&>(b);
                if (j.is_null()) {
                    m.*fn = nullptr;
                    (m.*handler).clear();
                    return;
                }
                if (!j.is_object() || j.size() != 2 || !j.contains("target") ||
                    !j.contains("handler") || !j["handler"].is_string())
                    throw FieldError("a call is {\"target\": path, \"handler\": name} or null");
                m.*handler = j["handler"].get<std::string>();
                m.*fn = c.call(j["target"], m.*handler);
            }};
}

// The privacy page's address, written as a name of the links file when it is that file's, so
// one edit there still reaches every screen that opens it.
template <class C>
ComponentRegistry::Field privacy_link(const char* name, std::string C::*member) {
    return {name,
            [member](const Behaviour& b, SceneWriteContext&) -> SceneJson {
                const std::string& url = static_cast<const C&>(b).*member;
                if (!url.empty() && url == Links::build(b.runtime().log()).privacy_policy)
                    return {{"link", "privacy_policy"}};
                return url;
            },
            [member](Behaviour& b, const SceneJson& j, SceneReadContext&) {
                std::string& url = static_cast<C&>(b).*member;
                if (j.is_string()) {
                    url = j.get<std::string>();
                } else if (j.is_object() && j.size() == 1 && j.contains("link") &&
                           j["link"] == "privacy_policy") {
                    url = Links::build(b.runtime().log()).privacy_policy;
                } else {
                    throw FieldError("expected an address or {\"link\": \"privacy_policy\"}");
                }
            }};
}

GameObject* at(GameObject* o, GameObject* parent) {
    if (o && parent) o->set_parent(parent);
    return o;
}

}  // namespace

void register_frontend_components(ComponentRegistry& r) {
    using A = AnalyticsListener;
    r.add<Splash>("Splash")
        .field("SceneName", &Splash::SceneName)
        .field("PrivacypolicyBg", &Splash::PrivacypolicyBg)
        .field("SplashBg", &Splash::SplashBg)
        .field("slider", &Splash::slider)
        .custom(privacy_link("privacy_url", &Splash::privacy_url))
        .handler("LoadScene", &Splash::LoadScene)
        .handler("GameQuit", &Splash::GameQuit)
        .handler("PrivacyLink", &Splash::PrivacyLink);
    r.add<Loading>("Loading")
        .field("loadingpanel", &Loading::loadingpanel)
        .field("privacypanel", &Loading::privacypanel)
        .custom(privacy_link("terms_url", &Loading::terms_url))
        .handler("accept", &Loading::accept)
        .handler("terms", &Loading::terms);
    r.add<GDPRScript>("GDPRScript");
    r.add<CanvasSetting>("CanvasSetting").field("_Canvas", &CanvasSetting::_Canvas);
    r.add<PanelMoments>("PanelMoments")
        .custom(moment("opened", &PanelMoments::opened, &PanelMoments::opened_handler))
        .custom(moment("closed", &PanelMoments::closed, &PanelMoments::closed_handler));
    r.add<A>("AnalyticsListener")
        .field("currentLevelIndex", &A::currentLevelIndex)
        .field("currentLevelIndex2", &A::currentLevelIndex2)
        .field("currentLevelIndex3", &A::currentLevelIndex3)
        .handler("UserConsent_Panel_Opened", &A::UserConsent_Panel_Opened)
        .handler("UserConsent_Panel_Closed", &A::UserConsent_Panel_Closed)
        .handler("UserConsentYes_BtnClick", &A::UserConsentYes_BtnClick)
        .handler("UserConsentNo_BtnClick", &A::UserConsentNo_BtnClick)
        .handler("MenuScreenOpen", &A::MenuScreenOpen)
        .handler("MenuScreenClose", &A::MenuScreenClose)
        .handler("Exit_Panel_Opened", &A::Exit_Panel_Opened)
        .handler("Exit_Panel_Closed", &A::Exit_Panel_Closed)
        .handler("carSelectionOpen", &A::carSelectionOpen)
        .handler("carSelectionclose", &A::carSelectionclose)
        .handler("ModeSelectionOpen", &A::ModeSelectionOpen)
        .handler("ModeSelectionClose", &A::ModeSelectionClose)
        .handler("LevelSelectionOpen", &A::LevelSelectionOpen)
        .handler("LevelSelectionClose", &A::LevelSelectionClose)
        .handler("GamePlay_Scene_Opened", &A::GamePlay_Scene_Opened)
        .handler("GamePlay_Scene_Closed", &A::GamePlay_Scene_Closed)
        .handler("Pause_Panel_Opened", &A::Pause_Panel_Opened)
        .handler("Pause_Panel_Closed", &A::Pause_Panel_Closed)
        .handler("LevelComplete_Panel_Opened", &A::LevelComplete_Panel_Opened)
        .handler("LevelComplete_Panel_Closed", &A::LevelComplete_Panel_Closed)
        .handler("LevelFailed_Panel_Opened", &A::LevelFailed_Panel_Opened)
        .handler("LevelFailed_Panel_Closed", &A::LevelFailed_Panel_Closed);
}

void register_scene_procedures(ComponentRegistry& r) {
    r.add_procedure("save_manager",
                    [](Runtime& rt, GameObject* p) { return at(make_save_manager(rt), p); });
    r.add_procedure("log_settings",
                    [](Runtime& rt, GameObject* p) { return at(make_log_settings(rt), p); });
    r.add_procedure("analytics_service", [](Runtime& rt, GameObject* p) {
        return at(make_analytics_service_object(rt), p);
    });
    r.add_procedure("ads_manager",
                    [](Runtime& rt, GameObject* p) { return at(make_ads_manager(rt), p); });
}

}  // namespace fl
