// The splash, consent and analytics components in scene files, and the procedures that make
// the run's services.
#include "ads/canvas_setting.hpp"
#include "ads/gdpr_script.hpp"
#include "analytics/analytics_listener.hpp"
#include "analytics/analytics_service.hpp"
#include "analytics/log_settings.hpp"
#include "analytics/panel_moments.hpp"
#include "engine/canvas.hpp"
#include "engine/image.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/slider.hpp"
#include "frontend/links.hpp"
#include "frontend/loading.hpp"
#include "frontend/mainmenu.hpp"
#include "frontend/splash.hpp"
#include "garage/carcustems.hpp"
#include "garage/vehicle_selection.hpp"
#include "scenes/control_marker.hpp"
#include "scenes/customiser_choices.hpp"
#include "scenes/game_registry.hpp"
#include "scenes/handling_bars.hpp"
#include "scenes/press_message.hpp"
#include "scenes/promotion_title.hpp"
#include "scenes/showroom_scene.hpp"
#include "state/catalogue.hpp"
#include "state/save_load.hpp"

namespace fl {

namespace {
// The order has to follow PartChooserItem::Kind, since position alone links a name to its value.
// Files store the word, as in a choice with the kind "Rim".
constexpr const char* kPartKinds[] = {"Paint", "Rim", "Decal", "Board"};
}  // namespace

// Declared before choices_field, which reads and writes this enum through FieldCodec.
template <>
struct EnumNames<PartChooserItem::Kind> : NamesOf<kPartKinds> {};

namespace {

// A panel moment: the handler it calls and the object whose component has it.
ComponentRegistry::Field moment(const char* name, std::function<void()> PanelMoments::*fn,
                                std::string PanelMoments::*handler) {
    // The two member pointers let one function serve both the opened and the closed moment. The
    // callable does the work and the handler string beside it remembers its name, because a
    // std::function cannot be turned back into one. The pair must belong to the same moment.
    return {name,
            [fn, handler](const Behaviour& b, SceneWriteContext& c) -> SceneJson {
                const auto& m = static_cast<const PanelMoments&>(b);
                // No name and no callable means that nothing is to be called, and is written as
                // null. A callable without a name was set by code and could not be restored from a
                // file, so writing stops instead of losing it.
                if (m.*handler == "") {
                    if (m.*fn) throw FieldError("calls something with no handler name");
                    return nullptr;
                }
                return {{"target", c.handler_target(m.*handler)}, {"handler", m.*handler}};
            },
            [fn, handler](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                auto& m = static_cast<PanelMoments&>(b);
                // Null clears the callable and its name together; a name left behind would be
                // written out later as a call that is no longer made.
                if (j.is_null()) {
                    m.*fn = nullptr;
                    (m.*handler).clear();
                    return;
                }
                if (!j.is_object() || j.size() != 2 || !j.contains("target") ||
                    !j.contains("handler") || !j["handler"].is_string())
                    throw FieldError("a call is {\"target\": path, \"handler\": name} or null");
                // The name is stored as well as used for the lookup, since the writer relies on it
                // to produce the same pair again.
                m.*handler = j["handler"].get<std::string>();
                m.*fn = c.call(j["target"], m.*handler);
            }};
}

// The privacy page's address, written as a name of the links file when it is that file's, so
// one edit there still reaches every screen that opens it.
template <class C>
ComponentRegistry::Field privacy_link(const char* name, std::string C::*member) {
    // Works for a string member of any component C; the casts hold as long as the field is
    // registered on that same C.
    return {name,
            [member](const Behaviour& b, SceneWriteContext&) -> SceneJson {
                const std::string& url = static_cast<const C&>(b).*member;
                // The member holds a plain address, so the only way to tell that it came from the
                // links file is to compare the two. A match is written as {"link":
                // "privacy_policy"}, any other address as itself. An empty one stays an empty
                // string even if the file's entry is empty too.
                if (!url.empty() && url == Links::build(b.runtime().log()).privacy_policy)
                    return {{"link", "privacy_policy"}};
                return url;
            },
            [member](Behaviour& b, const SceneJson& j, SceneReadContext&) {
                std::string& url = static_cast<C&>(b).*member;
                // A string is taken as it stands. The link form must have exactly one key and this
                // one name, and is resolved now, so the component holds the address and not the
                // name.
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

// Equal only if every field compared here matches. Promotions are compared by position, so the
// same ones in another order count as different. A field added to Links has to be added here as
// well, or a change in it goes unnoticed.
bool same_links(const Links& a, const Links& b) {
    if (a.store_app_prefix != b.store_app_prefix || a.application_id != b.application_id ||
        a.developer_page != b.developer_page || a.privacy_policy != b.privacy_policy ||
        a.menu_promotions != b.menu_promotions)
        return false;
    for (std::size_t i = 0; i < a.promotions.size(); ++i)
        if (a.promotions[i].title != b.promotions[i].title ||
            a.promotions[i].url != b.promotions[i].url)
            return false;
    return true;
}

// The taxi the bars follow: the object of the menu's chooser or of the showroom.
ComponentRegistry::Field bars_follow() {
    return {"follows",
            [](const Behaviour& b, SceneWriteContext& c) -> SceneJson {
                const auto& bars = static_cast<const HandlingBars&>(b);
                // The bars get their taxi from a callable, but follow() also records whose it is,
                // and that object is what the file names. A callable with no such source cannot be
                // written and is an error; with neither, the field is null.
                if (bars.follows()) return c.object_ref(bars.follows()->game_object());
                if (bars.taxi_on_show) throw FieldError("follows a taxi a file cannot name");
                return nullptr;
            },
            [](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                auto& bars = static_cast<HandlingBars&>(b);
                GameObject* o = c.object(j);
                // An empty reference leaves the bars with no taxi to show. Otherwise the object's
                // components decide: mainmenu is tried first, so an object with both follows its
                // mainmenu, and one with neither is refused with its path in the message.
                if (!o) {
                    bars.taxi_on_show = nullptr;
                } else if (auto* m = o->get<mainmenu>()) {
                    bars.follow(m);
                } else if (auto* vs = o->get<VehicleSelection>()) {
                    bars.follow(vs);
                } else {
                    throw FieldError("object " + j.dump() +
                                     " has neither a mainmenu nor a VehicleSelection");
                }
            }};
}

// A panel's part choices, each by its button.
ComponentRegistry::Field choices_field() {
    return {"choices",
            [](const Behaviour& b, SceneWriteContext& c) -> SceneJson {
                SceneJson out = SceneJson::array();
                for (const auto& n : static_cast<const CustomiserChoices&>(b).named()) {
                    // A missing button marks a choice that was put together from other parts. The
                    // file can only give a button and find the parts from it, so such a choice
                    // cannot be written.
                    if (!n.button)
                        throw FieldError(
                            "a choice whose parts are not its button's Picture, "
                            "Label, Mark and Price");
                    SceneJson e = SceneJson::object();
                    e["button"] = c.object_ref(n.button);
                    e["kind"] = FieldCodec<PartChooserItem::Kind>::write(n.kind, c);
                    e["index"] = n.index;
                    e["name"] = n.name;
                    out.push_back(std::move(e));
                }
                return out;
            },
            [](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                auto& choices = static_cast<CustomiserChoices&>(b);
                if (!j.is_array()) throw FieldError("expected a list of choices");
                for (std::size_t i = 0; i < j.size(); ++i) {
                    const SceneJson& e = j[i];
                    // Positions count from 0, so an error in the third entry begins "choice 2: ".
                    // Each message thrown in this loop carries it, as a panel can hold many
                    // choices that look alike.
                    const std::string at = "choice " + std::to_string(i) + ": ";
                    if (!e.is_object() || e.size() != 4 || !e.contains("button") ||
                        !e.contains("kind") || !e.contains("index") || !e.contains("name"))
                        throw FieldError(at + "a choice is {button, kind, index, name}");
                    CustomiserChoices::Named n;
                    // The codecs know nothing of the list, so their errors are caught and thrown
                    // again with the position in front. Only FieldError is treated this way; other
                    // exceptions pass through unchanged.
                    try {
                        n.button = c.object(e["button"]);
                        FieldCodec<PartChooserItem::Kind>::read(e["kind"], n.kind, c);
                        FieldCodec<std::int32_t>::read(e["index"], n.index, c);
                        FieldCodec<std::string>::read(e["name"], n.name, c);
                    } catch (const FieldError& err) {
                        throw FieldError(at + err.what());
                    }
                    // Choices go in one at a time, unlike a button's presses: when one is refused,
                    // those before it have already been added.
                    if (!choices.add(n))
                        throw FieldError(at + "the button has no Picture, Label, Mark and Price");
                }
            }};
}

}  // namespace

// Most entries are plain fields and handlers. The custom ones cover values a file cannot hold
// directly: links, the shared catalogue, callables and references to another object's component.
void register_frontend_components(ComponentRegistry& r) {
    using A = AnalyticsListener;
    // The menu's own: its links, and the showroom it opens (a scene of ours).
    r.add<mainmenu>("mainmenu")
        .custom(links_file_field<mainmenu, Links>(
            "links", &mainmenu::links,
            [](const Behaviour& b) { return Links::build(b.runtime().log()); }, same_links))
        .action("showroom", [](mainmenu& m) { m.runtime().scenes().load(kShowroomScene); });
    // The run's services: the first of each lives for the run.
    r.add<SaveLoad>("SaveLoad")
        .custom(shared_asset_field<CarData>("carData", &SaveLoad::carData, "catalogue",
                                            [] { return Catalogue::shared(); }));
    // This and AnalyticsService have nothing to set in a file; naming them on an object is enough
    // to create them.
    r.add<LogSettings>("LogSettings");
    r.add<AnalyticsService>("AnalyticsService");
    r.add<ControlMarker>("ControlMarker")
        .field("x_by_scheme", &ControlMarker::x_by_scheme)
        .handler("move", &ControlMarker::move);
    // fills is an ordinary field, while the taxi followed has to be looked up on another object,
    // hence the custom one.
    r.add<HandlingBars>("HandlingBars").field("fills", &HandlingBars::fills).custom(bars_follow());
    r.add<CustomiserChoices>("CustomiserChoices")
        .field("garage", &CustomiserChoices::garage)
        .custom(choices_field());
    r.add<PressMessage>("PressMessage").handler("link_unopened", &PressMessage::link_unopened);
    r.add<PromotionTitle>("PromotionTitle")
        .field("promotion", &PromotionTitle::promotion)
        .field("menu_button", &PromotionTitle::menu_button);
    r.add<Splash>("Splash")
        .field("SceneName", &Splash::SceneName)
        .field("PrivacypolicyBg", &Splash::PrivacypolicyBg)
        .field("SplashBg", &Splash::SplashBg)
        .field("slider", &Splash::slider)
        .custom(privacy_link("privacy_url", &Splash::privacy_url))
        .handler("LoadScene", &Splash::LoadScene)
        .handler("GameQuit", &Splash::GameQuit)
        .handler("PrivacyLink", &Splash::PrivacyLink);
    // terms_url goes through the same field as Splash's privacy_url, so {"link": "privacy_policy"}
    // gives both screens the one address, whatever the member is called.
    r.add<Loading>("Loading")
        .field("loadingpanel", &Loading::loadingpanel)
        .field("privacypanel", &Loading::privacypanel)
        .custom(privacy_link("terms_url", &Loading::terms_url))
        .handler("accept", &Loading::accept)
        .handler("terms", &Loading::terms);
    r.add<GDPRScript>("GDPRScript");
    r.add<CanvasSetting>("CanvasSetting").field("_Canvas", &CanvasSetting::_Canvas);
    // Each moment is given its callable with its own handler string; crossing them would write one
    // moment's name under the other's key.
    r.add<PanelMoments>("PanelMoments")
        .custom(moment("opened", &PanelMoments::opened, &PanelMoments::opened_handler))
        .custom(moment("closed", &PanelMoments::closed, &PanelMoments::closed_handler));
    // Buttons and panel moments reach these methods by string, so the spelling here has to match
    // the files to the letter, down to the small c in carSelectionclose. A method that a file
    // should be able to call needs its own line.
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

}  // namespace fl
