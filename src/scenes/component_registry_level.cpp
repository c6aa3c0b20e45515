// The gameplay scene's components in scene files, and the procedures that make its content
// from the city asset and the vehicle models (the streets, traffic, taxis, drop zones, coins).
#include "ads/ads_manager.hpp"
#include "ads/enable_disable_handler.hpp"
#include "engine/audio_source.hpp"
#include "engine/button.hpp"
#include "engine/key_shortcut.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/minimap_view.hpp"
#include "engine/outskirts.hpp"
#include "engine/rect_transform.hpp"
#include "engine/rigid_body.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "frontend/links.hpp"
#include "level/brake_lights.hpp"
#include "level/car_setup.hpp"
#include "level/door_sound.hpp"
#include "level/dress_update.hpp"
#include "level/driving_hud.hpp"
#include "level/drop_guide.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/player.hpp"
#include "level/rotate.hpp"
#include "level/rotate_ring.hpp"
#include "level/route_guide.hpp"
#include "level/scene_fast_forward.hpp"
#include "level/solid_when_driving.hpp"
#include "level/taxi_camera.hpp"
#include "level/taxi_coin.hpp"
#include "level/taxi_horn.hpp"
#include "level/taxi_impacts.hpp"
#include "level/taxi_wheels.hpp"
#include "level/traffic_look.hpp"
#include "roads/path_follower.hpp"
#include "roads/traffic.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/city_streets.hpp"
#include "scenes/city_traffic.hpp"
#include "scenes/game_registry.hpp"
#include "scenes/handed_layout.hpp"
#include "scenes/handed_setting.hpp"
#include "scenes/level_markers.hpp"
#include "state/catalogue.hpp"
#include "vehicle/handling_table.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

namespace {
// The words for MediumAdsPosition, tied to the enum's values by position as no values stand beside
// them. They have to be kept in the enum's order.
constexpr const char* kMediumAdsPositions[] = {"TopLeft", "TopRight", "BottomLeft", "BottomRight"};
}  // namespace

// Placed outside the unnamed namespace because the specialisation belongs in fl, and ahead of the
// AdsManager registration, whose MediumRectanglePosition setting is read and written through a
// codec.
template <>
struct EnumNames<MediumAdsPosition> : NamesOf<kMediumAdsPositions> {};

namespace {

// The one source of the street network for Traffic, RouteGuide and DrivingHud below, all of which
// pass this function under the name "city.roads". The pointer is to const, so a component can read
// the network it gets but not alter it for the others.
std::shared_ptr<const RoadNetwork> city_roads() {
    return CityLayout::shared()->shared_roads();
}

// Calls at the moments of an object's life, each naming its target as a button's do.
ComponentRegistry::Field actions(const char* field,
                                 Enable_Disable_Handler::Actions Enable_Disable_Handler::*member) {
    // One reader and writer for four lists: the member pointer says which list of
    // Enable_Disable_Handler is meant. Both casts below are unchecked, so the field belongs on
    // that component only.
    return {field,
            [member](const Behaviour& b, SceneWriteContext& c) {
                // Begins as an array, so an empty list is written as [] and not as null, which the
                // reader would refuse.
                SceneJson out = SceneJson::array();
                // The target isn't taken from the stored action; the context is asked for it by
                // the handler's name. An action is therefore written as, for example, {"target":
                // path, "handler": "ShowMediumRectangleads"}, in the order of the list.
                for (const auto& a : static_cast<const Enable_Disable_Handler&>(b).*member)
                    out.push_back({{"target", c.handler_target(a.name)}, {"handler", a.name}});
                return out;
            },
            [member](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                if (!j.is_array()) throw FieldError("expected a list of {target, handler}");
                // Collected aside and moved into the component only at the end, so an entry that
                // throws leaves the component's present list untouched.
                Enable_Disable_Handler::Actions list;
                for (const auto& e : j) {
                    // A size of exactly 2 with both keys present leaves no room for a third, so
                    // extra or misspelt keys are refused. The handler is checked to be a string
                    // before it is read as one below; what a target may look like is left to the
                    // context.
                    if (!e.is_object() || e.size() != 2 || !e.contains("target") ||
                        !e.contains("handler") || !e["handler"].is_string())
                        throw FieldError("a call is {\"target\": path, \"handler\": name}");
                    const std::string name = e["handler"].get<std::string>();
                    // Keeps the name beside the bound call, because the writer needs the name to
                    // find the target again and to write the entry back.
                    list.push_back({name, c.call(e["target"], name)});
                }
                // Replaces the list and doesn't add to it. Reading the same field twice doesn't
                // double the calls, and an empty array clears them.
                static_cast<Enable_Disable_Handler&>(b).*member = std::move(list);
            }};
}

// The buttons a key presses, by the objects they are on.
std::vector<Button*> shortcut_buttons(const KeyShortcut& k) {
    // The shortcut holds object ids, while the scene field is a list of buttons. This turns the
    // one into the other for writing, in the order of the ids.
    std::vector<Button*> out;
    // Searches one id at a time through the runtime's objects. The cost is the number of ids times
    // the number of objects, which suits saving a scene but not work done every frame.
    auto find = [&k](std::uint64_t id) -> GameObject* {
        // Staged objects are searched as well as the runtime's main list, so a shortcut can be
        // written out while its buttons are still staged.
        for (const auto& o : k.runtime().staged_objects())
            if (o->id() == id) return o.get();
        for (const auto& o : k.runtime().objects())
            if (o->id() == id) return o.get();
        return nullptr;
    };
    // An id that matches no object is passed over, so the result can be shorter than button_ids().
    for (std::uint64_t id : k.button_ids())
        if (GameObject* o = find(id)) out.push_back(o->get<Button>());
    return out;
}

// {"level": n}, a level of the city's.
int level_arg(const SceneJson& args, SceneReadContext& c) {
    // Zero stands for "no level given". It can do so because levels start at 1 and the range check
    // below turns away a zero that was written out.
    int n = 0;
    for (const auto& [k, v] : args.items()) {
        // An argument other than level is an error and not ignored, so a misspelt {"levl": 3} is
        // reported by its own name.
        if (k != "level") throw FieldError(k + ": unknown argument (level)");
        // The codec's error doesn't know which argument it was reading, so it is thrown again with
        // "level: " in front.
        try {
            FieldCodec<int>::read(v, n, c);
        } catch (const FieldError& e) {
            throw FieldError("level: " + std::string(e.what()));
        }
        // Both ends are allowed: 1 and kLevels pass, while 0 and kLevels + 1 throw. It stands
        // inside the loop, so it judges only a level that was really given; {"level": 0} gets this
        // message, and {} gets the one after the loop.
        if (n < 1 || n > CityLayout::kLevels)
            throw FieldError("level: a level from 1 to " + std::to_string(CityLayout::kLevels));
    }
    if (n == 0) throw FieldError("level: which level's (1 to 10)");
    return n;
}

// A setting of the ads manager's unit settings, named by its place in them
// ("adUnitSettings.AdBannerIds.AdBannerID").
template <class S, class M>
ComponentRegistry::Field unit_setting(const char* name, S AdUnitSettings::*format, M S::*setting) {
    // Reaches a setting two levels down with two member pointers: format picks the block inside
    // AdUnitSettings, and setting picks the member inside that block. The name is one flat key
    // that happens to contain dots, not a path that gets split, so it has to be spelled in full
    // and kept in step with the pointers by hand.
    return {name,
            [format, setting](const Behaviour& b, SceneWriteContext& c) {
                // The .* operators group from the left, so adUnitSettings.*format gives the block
                // and .*setting then gives the member in it. No brackets are needed.
                return FieldCodec<M>::write(
                    static_cast<const AdsManager&>(b).adUnitSettings.*format.*setting, c);
            },
            [format, setting](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                // Decodes straight into the nested member, so the other settings of the same block
                // keep their values.
                FieldCodec<M>::read(j, static_cast<AdsManager&>(b).adUnitSettings.*format.*setting,
                                    c);
            }};
}

// The pages the manager's buttons open, as the links file gives them.
GameLinks file_links(const Behaviour& b) {
    const Links& l = Links::build(b.runtime().log());
    // Filled by position, so the order has to follow the members of GameLinks: developer page,
    // rating page, privacy policy. A change of that struct's order has to be repeated here.
    return {l.developer_page, l.rate_page(), l.privacy_policy};
}
// Goes with file_links in the "Links" field of AdsManager, as the test of whether two sets of
// pages are equal. It compares member by member, so a page added to GameLinks has to be added here
// too or a difference in it goes unnoticed.
bool same_pages(const GameLinks& a, const GameLinks& b) {
    return a.MoreGamesLink == b.MoreGamesLink && a.RateUsLink == b.RateUsLink &&
           a.PrivacyLink == b.PrivacyLink;
}

}  // namespace

// Traffic, RouteGuide, DrivingHud and GameManager are each added twice under the same name: first
// for their plain fields, then further down for the shared asset they refer to. This relies on add
// carrying on with a type it already knows. When looking for a field of one of these, check both
// chains. The procedures at the end make whole groups of objects and not single components.
void register_level_components(ComponentRegistry& r) {
    // The run's ads manager is the first one; a scene's own copy goes on its first frame, so
    // what a scene calls on it reaches the first one, as in code.
    using U = AdUnitSettings;
    // The nested unit settings are spread out as one custom field apiece, each with its full
    // dotted name. The two calls at the end are actions and not handlers because they must not run
    // on the component they are given; they take it unnamed and turn to AdsManager::Instance.
    r.add<AdsManager>("AdsManager")
        .field("isTestAds", &AdsManager::isTestAds)
        .custom(unit_setting("adUnitSettings.AdBannerIds.IsShowBanner", &U::AdBannerIds,
                             &AdBannerIDs::IsShowBanner))
        .custom(unit_setting("adUnitSettings.AdBannerIds.BannerAdsPosition", &U::AdBannerIds,
                             &AdBannerIDs::BannerAdsPosition))
        .custom(unit_setting("adUnitSettings.AdBannerIds.AdBannerID", &U::AdBannerIds,
                             &AdBannerIDs::AdBannerID))
        .custom(unit_setting("adUnitSettings.AdMediumRectangleIds.IsShowMediumRectangleAds",
                             &U::AdMediumRectangleIds,
                             &AdMediumRectangleIDs::IsShowMediumRectangleAds))
        .custom(unit_setting("adUnitSettings.AdMediumRectangleIds.MediumRectanglePosition",
                             &U::AdMediumRectangleIds,
                             &AdMediumRectangleIDs::MediumRectanglePosition))
        .custom(unit_setting("adUnitSettings.AdMediumRectangleIds.AdMediumRectangleID",
                             &U::AdMediumRectangleIds, &AdMediumRectangleIDs::AdMediumRectangleID))
        .custom(unit_setting("adUnitSettings.AdAppOpenIds.IsShowAppOpenAds", &U::AdAppOpenIds,
                             &AdAppOpenIDs::IsShowAppOpenAds))
        .custom(unit_setting("adUnitSettings.AdAppOpenIds.AdAppOpenID", &U::AdAppOpenIds,
                             &AdAppOpenIDs::AdAppOpenID))
        .custom(unit_setting("adUnitSettings.AdinterstitalIds.AdInterstitalID",
                             &U::AdinterstitalIds, &AdInterstitalIDs::AdInterstitalID))
        .custom(unit_setting("adUnitSettings.AdRewardedIds.AdRewardedID", &U::AdRewardedIds,
                             &AdRewardedIDs::AdRewardedID))
        .custom(links_file_field<AdsManager, GameLinks>("Links", &AdsManager::Links, file_links,
                                                        same_pages))
        .field("LoadingBg", &AdsManager::LoadingBg)
        .field("FadeINOUT", &AdsManager::FadeINOUT)
        .field("OpenAdUnitID", &AdsManager::OpenAdUnitID)
        .action("HideMediumRectangleAd",
                [](AdsManager&) {
                    // Does nothing when there is no instance, so a scene may make this call before
                    // a manager exists or after it has gone.
                    if (AdsManager::Instance) AdsManager::Instance->HideMediumRectangleAd();
                })
        .action("ShowMediumRectangleads", [](AdsManager&) {
            if (AdsManager::Instance) AdsManager::Instance->ShowMediumRectangleads();
        });
    // carData is missing from this chain; it is added in the second GameManager chain below. Names
    // are case sensitive and some are close to each other, such as drvcanvas1 and DRVCANVAS, or
    // muscon the field and musicon the handler.
    r.add<GameManager>("GameManager")
        .field("femaleMaterials", &GameManager::femaleMaterials)
        .field("maleMaterils", &GameManager::maleMaterils)
        .field("completepanel", &GameManager::completepanel)
        .field("Victorypanel", &GameManager::Victorypanel)
        .field("bgsound", &GameManager::bgsound)
        .field("muscon", &GameManager::muscon)
        .field("muscioff", &GameManager::muscioff)
        .field("terminamusc", &GameManager::terminamusc)
        .field("drvcanvas1", &GameManager::drvcanvas1)
        .field("DRVCANVAS", &GameManager::DRVCANVAS)
        .field("fxcam", &GameManager::fxcam)
        .field("pauseMenu", &GameManager::pauseMenu)
        .field("doorcam", &GameManager::doorcam)
        .field("terminacam", &GameManager::terminacam)
        .field("drvcam", &GameManager::drvcam)
        .field("ROADBUS", &GameManager::ROADBUS)
        .field("terminalbus", &GameManager::terminalbus)
        .field("loadingPanel", &GameManager::loadingPanel)
        .field("settingpanel", &GameManager::settingpanel)
        .field("instructionpanel", &GameManager::instructionpanel)
        .field("instruction", &GameManager::instruction)
        .field("totalCoins", &GameManager::totalCoins)
        .field("EANTTEXT", &GameManager::EANTTEXT)
        .field("coinCounterText", &GameManager::coinCounterText)
        .field("earnedCoins", &GameManager::earnedCoins)
        .field("countingCoins", &GameManager::countingCoins)
        .field("reward2x", &GameManager::reward2x)
        .field("startbn", &GameManager::startbn)
        .field("sotpoint9", &GameManager::sotpoint9)
        .field("l1cam", &GameManager::l1cam)
        .field("nextbtnfailpanel", &GameManager::nextbtnfailpanel)
        .field("busterminal", &GameManager::busterminal)
        .field("ActiveVehicle", &GameManager::ActiveVehicle)
        .field("currentSing", &GameManager::currentSing)
        .handler("OK", &GameManager::OK)
        .handler("steering", &GameManager::steering)
        .handler("Touch", &GameManager::Touch)
        .handler("gyro", &GameManager::gyro)
        .handler("complete", &GameManager::complete)
        .handler("next", &GameManager::next)
        .handler("skiplevel", &GameManager::skiplevel)
        .handler("Levelskiped", &GameManager::Levelskiped)
        .handler("pause", &GameManager::pause)
        .handler("resume", &GameManager::resume)
        .handler("restart", &GameManager::restart)
        .handler("home", &GameManager::home)
        .handler("settting", &GameManager::settting)
        .handler("settingback", &GameManager::settingback)
        .handler("musicoff", &GameManager::musicoff)
        .handler("musicon", &GameManager::musicon)
        .handler("DoubleReward", &GameManager::DoubleReward)
        .handler("watchvidoadd", &GameManager::watchvidoadd);
    // Has fields and no handlers, so a scene can hand it objects and values but can't name a
    // method of it in a button or an action list.
    r.add<LevelManager>("LevelManager")
        .field("levels", &LevelManager::levels)
        .field("startPos", &LevelManager::startPos)
        .field("players", &LevelManager::players)
        .field("player", &LevelManager::player)
        .field("levelno", &LevelManager::levelno)
        .field("CurrentPlayer", &LevelManager::CurrentPlayer)
        .field("mareezcam", &LevelManager::mareezcam)
        .field("level8endcam", &LevelManager::level8endcam)
        .field("bankgirl", &LevelManager::bankgirl)
        .field("banker", &LevelManager::banker)
        .field("doctor", &LevelManager::doctor)
        .field("poepl3", &LevelManager::poepl3)
        .field("pepl1", &LevelManager::pepl1)
        .field("stoppoint5", &LevelManager::stoppoint5)
        .field("vipman", &LevelManager::vipman)
        .field("labou8", &LevelManager::labou8)
        .field("PLANE", &LevelManager::PLANE)
        .field("hotelcam1", &LevelManager::hotelcam1)
        .field("hotelcam2", &LevelManager::hotelcam2)
        .field("hotelitem", &LevelManager::hotelitem)
        .field("manpassnger1", &LevelManager::manpassnger1)
        .field("carsitem", &LevelManager::carsitem)
        .field("passngser3", &LevelManager::passngser3)
        .field("CAMFISH4", &LevelManager::CAMFISH4)
        .field("student5", &LevelManager::student5)
        .field("camf5nsh", &LevelManager::camf5nsh)
        .field("cam4", &LevelManager::cam4)
        .field("langra", &LevelManager::langra)
        .field("langracam", &LevelManager::langracam)
        .field("GIRLENTERCAR", &LevelManager::GIRLENTERCAR)
        .field("TARNCAM1", &LevelManager::TARNCAM1)
        .field("TARNCAM2", &LevelManager::TARNCAM2)
        .field("tarncam3", &LevelManager::tarncam3)
        .field("tarncam4", &LevelManager::tarncam4)
        .field("FEMEL1", &LevelManager::FEMEL1)
        .field("fadepanel", &LevelManager::fadepanel)
        .field("busdoor", &LevelManager::busdoor)
        .field("driverpos", &LevelManager::driverpos)
        .field("camL4", &LevelManager::camL4)
        .field("bus", &LevelManager::bus)
        .field("dooropen", &LevelManager::dooropen)
        .field("driverdoor", &LevelManager::driverdoor)
        .field("statpoint", &LevelManager::statpoint)
        .field("endpoint", &LevelManager::endpoint);
    r.add<CarSetup>("CarSetup")
        .field("carNumber", &CarSetup::carNumber)
        .field("thisCarMat", &CarSetup::thisCarMat)
        .field("thisCarRim", &CarSetup::thisCarRim)
        .field("thisCarTexture", &CarSetup::thisCarTexture)
        .field("thisCarBoards", &CarSetup::thisCarBoards);
    r.add<DoorSound>("DoorSound").field("delay", &DoorSound::delay);
    r.add<DressUpdate>("DressUpdate")
        .field("dressNumber", &DressUpdate::dressNumber)
        .field("gender", &DressUpdate::gender)
        .field("rend", &DressUpdate::rend)
        .field("mats", &DressUpdate::mats);
    // These are the plain fields; roads, which comes from the shared street network, is added in
    // the second DrivingHud chain.
    r.add<DrivingHud>("DrivingHud")
        .field("root", &DrivingHud::root)
        .field("speed", &DrivingHud::speed)
        .field("distance", &DrivingHud::distance)
        .field("coins", &DrivingHud::coins)
        .field("coin_pop", &DrivingHud::coin_pop)
        .field("map", &DrivingHud::map)
        .field("pop_seconds", &DrivingHud::pop_seconds);
    r.add<DropGuide>("DropGuide")
        .field("arrow", &DropGuide::arrow)
        .field("height", &DropGuide::height);
    r.add<MinimapView>("MinimapView")
        .field("streets_version", &MinimapView::streets_version)
        .field("route", &MinimapView::route)
        .field("centre", &MinimapView::centre)
        .field("heading", &MinimapView::heading)
        .field("radius", &MinimapView::radius)
        .field("has_target", &MinimapView::has_target)
        .field("target", &MinimapView::target)
        .field("background", &MinimapView::background)
        .field("street_color", &MinimapView::street_color)
        .field("route_color", &MinimapView::route_color)
        .field("target_color", &MinimapView::target_color)
        .field("taxi_color", &MinimapView::taxi_color)
        .field("corner_radius", &MinimapView::corner_radius);
    r.add<PathFollower>("PathFollower")
        .field("waypoints", &PathFollower::waypoints)
        .field("points", &PathFollower::points)
        .field("speed", &PathFollower::speed)
        .field("face_travel", &PathFollower::face_travel);
    r.add<Player>("Player").field("carBoards", &Player::carBoards);
    // Registered without fields, so a scene can only place it. The class called rotate further
    // down is a separate type with its own entry, and the two names are easily mixed up.
    r.add<Rotate_Ring>("Rotate_Ring");
    r.add<RouteGuide>("RouteGuide")
        .field("strip", &RouteGuide::strip)
        .field("beacon", &RouteGuide::beacon)
        .field("strip_ahead", &RouteGuide::strip_ahead)
        .field("strip_width", &RouteGuide::strip_width)
        .field("off_route", &RouteGuide::off_route);
    r.add<SceneFastForward>("SceneFastForward")
        .field("control", &SceneFastForward::control)
        .field("remember_viewings", &SceneFastForward::remember_viewings)
        .field("remember_only_with_window", &SceneFastForward::remember_only_with_window);
    r.add<TaxiCamera>("TaxiCamera")
        .field("distance", &TaxiCamera::distance)
        .field("height", &TaxiCamera::height)
        .field("look_height", &TaxiCamera::look_height)
        .field("follow_rate", &TaxiCamera::follow_rate)
        .field("clear_radius", &TaxiCamera::clear_radius)
        .field("ease_out_rate", &TaxiCamera::ease_out_rate);
    r.add<TaxiCoin>("TaxiCoin")
        .field("collectsound", &TaxiCoin::collectsound)
        .field("Particles", &TaxiCoin::Particles)
        .field("score", &TaxiCoin::score)
        .handler("ParticlesOFF", &TaxiCoin::ParticlesOFF);
    // The field and the handler are separate name spaces in use: sound is set when the scene is
    // read, honk is what a button or key calls.
    r.add<TaxiHorn>("TaxiHorn").field("sound", &TaxiHorn::sound).handler("honk", &TaxiHorn::honk);
    r.add<TaxiImpacts>("TaxiImpacts")
        .field("screech", &TaxiImpacts::screech)
        .field("crash", &TaxiImpacts::crash)
        .field("camera", &TaxiImpacts::camera)
        .field("slide_speed", &TaxiImpacts::slide_speed)
        .field("hard_brake_speed", &TaxiImpacts::hard_brake_speed)
        .field("impact_decel", &TaxiImpacts::impact_decel)
        .field("impact_min_speed", &TaxiImpacts::impact_min_speed)
        .field("crash_gap", &TaxiImpacts::crash_gap);
    r.add<Outskirts>("Outskirts")
        .field("streets_min", &Outskirts::streets_min)
        .field("streets_max", &Outskirts::streets_max)
        .field("ground_min", &Outskirts::ground_min)
        .field("ground_max", &Outskirts::ground_max)
        .field("open_band", &Outskirts::open_band)
        .field("seed", &Outskirts::seed);
    r.add<HandedLayout>("HandedLayout").field("elements", &HandedLayout::elements);
    // The handler's name comes from HandedSetting::kHandler and not from a literal, so C++ code
    // that uses the constant agrees with this entry. Scene files hold the text itself, so changing
    // the constant means changing them as well.
    r.add<HandedSetting>("HandedSetting")
        .field("toggle_button", &HandedSetting::toggle_button)
        .handler(HandedSetting::kHandler, &HandedSetting::toggle);
    // Holds the adjustable values only. The network the cars drive on is added as "roads" in the
    // second Traffic chain below.
    r.add<Traffic>("Traffic")
        .field("density", &Traffic::density)
        .field("max_cars", &Traffic::max_cars)
        .field("seed", &Traffic::seed)
        .field("pace", &Traffic::pace)
        .field("car_size", &Traffic::car_size)
        .field("car_layer", &Traffic::car_layer);
    r.add<TrafficLook>("TrafficLook");
    r.add<rotate>("rotate");
    // All four lists go through actions(), so they share one format and one set of checks. The
    // field name and the member are given separately, and a mismatch between them would still
    // compile.
    r.add<Enable_Disable_Handler>("Enable_Disable_Handler")
        .custom(actions("start_actions", &Enable_Disable_Handler::start_actions))
        .custom(actions("onEnable", &Enable_Disable_Handler::onEnable))
        .custom(actions("onDisable", &Enable_Disable_Handler::onDisable))
        .custom(actions("onDestroy", &Enable_Disable_Handler::onDestroy));
    // A property and not a plain field, because the class keeps ids and has no list of buttons to
    // point at: shortcut_buttons builds the list for writing, and the setter feeds it back through
    // add().
    r.add<KeyShortcut>("KeyShortcut")
        .field("key", &KeyShortcut::key)
        .property<std::vector<Button*>>("buttons", shortcut_buttons,
                                        [](KeyShortcut& k, std::vector<Button*> list) {
                                            // Hands the buttons over one by one in file order. It
                                            // doesn't clear the shortcut first, so it is meant for
                                            // one that has just been made.
                                            for (Button* b : list) k.add(b);
                                        });
    // What only moves the look runs only where there is something to see.
    r.add<TaxiWheels>("TaxiWheels").window_only().field("wheels", &TaxiWheels::wheels);
    r.add<BrakeLights>("BrakeLights").window_only().field("lamps", &BrakeLights::lamps);
    // A taxi's tuning is named, not copied: "handling" is its position in the handling table,
    // whose values it and its body's mass take; "controls" the on-screen controls it reads touches
    // from while they show.
    r.add<VehicleController>("VehicleController")
        .property<int>(
            "handling", [](const VehicleController& v) { return v.handling; },
            [](VehicleController& v, int position) {
                // The same table serves every taxi; the scene stores only a position in it.
                // Reordering the table would therefore give existing scenes a different taxi under
                // the same number.
                const HandlingTable& table = HandlingTable::shared();
                // Tested before anything on the controller changes, so a bad position leaves it as
                // it was. With a table of 10, positions 0 to 9 pass, while -1 and 10 throw. The
                // sign is checked ahead of the cast, so the second comparison only ever sees a
                // number that fits the unsigned type.
                if (position < 0 || static_cast<std::size_t>(position) >= table.size())
                    throw FieldError("no taxi " + std::to_string(position) +
                                     " in the handling table (0 to " +
                                     std::to_string(table.size() - 1) + ")");
                // Kept so that the getter can write the same number back; without it a saved scene
                // couldn't tell which entry the tuning came from.
                v.handling = position;
                // Has to come before the mass is set, as the mass is taken from v.tuning. The body
                // is looked up at this moment only: an object without a RigidBody gets the tuning
                // alone, and a body added later isn't given the mass by this setter.
                v.tuning = table.tuning(static_cast<std::size_t>(position));
                // The body weighs what the table says, as the tuning does.
                if (auto* body = v.object().get<RigidBody>()) body->mass = v.tuning.mass;
            })
        .field("controls", &VehicleController::controls_root);
    // The second chain for Traffic. The field names the shared network as "city.roads" and gives
    // city_roads as the way to fetch it, so the scene needn't hold the streets themselves.
    r.add<Traffic>("Traffic").custom(
        shared_asset_field<const RoadNetwork>("roads", &Traffic::roads, "city.roads", city_roads));
    // Uses the same asset name and the same function as Traffic, so the route guide works on the
    // streets the traffic drives on. A different name or source here could let the two drift
    // apart.
    r.add<RouteGuide>("RouteGuide")
        .custom(shared_asset_field<const RoadNetwork>("roads", &RouteGuide::roads, "city.roads",
                                                      city_roads));
    r.add<DrivingHud>("DrivingHud")
        .custom(shared_asset_field<const RoadNetwork>("roads", &DrivingHud::roads, "city.roads",
                                                      city_roads));
    // The second chain for GameManager. It takes the catalogue by the same name and from the same
    // call as VehicleSelection does in the garage registry, so showroom and level refer to the
    // same car data.
    r.add<GameManager>("GameManager")
        .custom(shared_asset_field<CarData>("carData", &GameManager::carData, "catalogue",
                                            [] { return Catalogue::shared(); }));

    // A property because the vehicles are reached through vehicles() and hold() and not through a
    // public member.
    r.add<SolidWhenDriving>("SolidWhenDriving")
        .property<std::vector<GameObject*>>(
            "vehicles", [](const SolidWhenDriving& s) { return s.vehicles(); },
            [](SolidWhenDriving& s, std::vector<GameObject*> list) {
                // Goes through hold() for each vehicle instead of storing the list, so whatever
                // the class does when it takes on a vehicle also happens for one named in a scene.
                for (GameObject* v : list) s.hold(v);
            });

    // The streets, buildings and landmarks, made from the city asset.
    r.add_procedure("CityStreets", [](Runtime& rt, GameObject* parent) {
        // Builds the streets from the shared layout, the same one city_roads() takes its network
        // from, so what is seen and what is driven on agree.
        GameObject* city = CityStreets::build(rt, *CityLayout::shared());
        // A null parent is allowed and leaves the result where the build put it. Parenting comes
        // after the build because build() isn't given the parent.
        if (parent) city->set_parent(parent, false);
        return city;
    });
    // A procedure that shares its name with the Traffic component above. The two are registered by
    // different calls and do different things: this one makes objects through CityTraffic, the
    // other describes a single component's fields.
    r.add_procedure("Traffic", [](Runtime& rt, GameObject* parent) {
        GameObject* town = CityTraffic::build(rt, *CityLayout::shared());
        if (parent) town->set_parent(parent, false);
        return town;
    });
    // A level's drop-off zone and its coins, where the city asset puts them: {"level": 1..10}.
    r.add_procedure_with_args(
        "DropZone", [](Runtime& rt, GameObject* parent, const SceneJson& a, SceneReadContext& c) {
            // level_arg runs before drop_zone is entered, as an argument of the call, so a missing
            // or bad level throws before the zone is made. Unlike the two procedures above, the
            // parent is passed to the maker and not set afterwards.
            return LevelMarkers::drop_zone(rt, parent, *CityLayout::shared(), level_arg(a, c));
        });
    // Separate from DropZone, so a scene that wants both for one level has to give the level
    // twice, as {"level": 3} on each. Nothing here checks that the two numbers agree.
    r.add_procedure_with_args(
        "Coins", [](Runtime& rt, GameObject* parent, const SceneJson& a, SceneReadContext& c) {
            return LevelMarkers::coins(rt, parent, *CityLayout::shared(), level_arg(a, c));
        });
}

}  // namespace fl
