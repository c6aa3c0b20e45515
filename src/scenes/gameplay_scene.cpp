/*
 * Builds the gameplay scene as a chain of steps queued on a SceneBuild: managers and city streets,
 * then the shared objects and the UI, then taxis and traffic, then one step per level. The steps
 * share one Build, which carries the city and the GameManager, LevelManager and levels root that
 * earlier steps make for later ones, so their order matters. A city that fails to load sets a flag
 * that turns the later steps into no-ops. Level objects are placed relative to the level's pickup
 * or drop-off and filed in fields of the two managers, under level roots that start inactive.
 */
#include "scenes/gameplay_scene.hpp"
#include "scenes/save_manager_object.hpp"

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ads/ads_manager.hpp"
#include "ads/enable_disable_handler.hpp"
#include "ads/show_medium_rectangle.hpp"
#include "ads/show_panel_interstitial_ad.hpp"
#include "ads/show_rewarded_ad.hpp"
#include "engine/animation.hpp"
#include "engine/animator.hpp"
#include "engine/audio_source.hpp"
#include "engine/box_collider.hpp"
#include "engine/camera.hpp"
#include "engine/component_registry.hpp"
#include "engine/key_shortcut.hpp"
#include "engine/light.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/minimap_view.hpp"
#include "engine/modal_panel.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "engine/sphere_collider.hpp"
#include "level/dress_update.hpp"
#include "level/driving_hud.hpp"
#include "level/drop_guide.hpp"
#include "level/game_manager.hpp"
#include "level/level_manager.hpp"
#include "level/rotate.hpp"
#include "level/rotate_ring.hpp"
#include "level/route_guide.hpp"
#include "level/scene_fast_forward.hpp"
#include "level/solid_when_driving.hpp"
#include "level/taxi_camera.hpp"
#include "level/taxi_horn.hpp"
#include "level/taxi_impacts.hpp"
#include "level/traffic_look.hpp"
#include "roads/path_follower.hpp"
#include "roads/route_planner.hpp"
#include "roads/traffic.hpp"
#include "scenes/ad_placement.hpp"
#include "scenes/analytics_bindings.hpp"
#include "scenes/city_figure.hpp"
#include "scenes/city_layout.hpp"
#include "scenes/city_props.hpp"
#include "scenes/city_streets.hpp"
#include "scenes/city_taxi.hpp"
#include "scenes/city_traffic.hpp"
#include "scenes/handed_layout.hpp"
#include "scenes/handed_setting.hpp"
#include "scenes/level_markers.hpp"
#include "scenes/ui_builder.hpp"
#include "scenes/vehicle_model.hpp"
#include "state/catalogue.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

namespace {

constexpr float kCarHeight = 0.6f;  // the taxi's origin above the road
constexpr float kCoinSpacing = 28.0f;
constexpr int kMaxCoins = 12;

// What the build steps hand each other.
struct Build {
    // The reference is bound for the whole build, so the runtime must outlive each queued step
    // that holds this Build.
    Runtime& rt;
    // Null until the first step has loaded it; the HUD, the route guide, the traffic and the
    // levels all dereference it without a check.
    std::shared_ptr<const CityLayout> city;
    // gm and lm are set by build_shared, levels_root just before the traffic is built. They are
    // plain pointers to things the runtime made, so nothing here deletes them.
    GameManager* gm = nullptr;
    LevelManager* lm = nullptr;
    GameObject* levels_root = nullptr;
    // Set when the city cannot be loaded. Each later step tests it first, because the pointers
    // above are then still null.
    bool failed = false;
    explicit Build(Runtime& r) : rt(r) {}
};

// A place's own axes: f runs along its heading, s towards the kerb, up along world Y. P.at(-60,
// -3.4f) is 60 units behind the pickup and 3.4 on the side away from the kerb. Level layouts
// written this way hold whichever way the street runs.
struct Frame {
    Vec3 origin, fwd, kerb;
    Vec3 at(float f, float s, float up = 0) const {
        return origin + fwd * f + kerb * s + Vec3{0, up, 0};
    }
};

// The heading is the place's rotation applied to the forward axis; the kerb direction is taken as
// the place gives it and is not normalised here, so distances along s are in multiples of its
// length.
Frame frame_of(const CityLayout::Place& p) {
    return {p.position, p.rotation * Vec3::forward(), p.kerb};
}

// Degrees about Y, 0 along +Z and 90 along +X, which is why x comes first in atan2. Height is
// ignored, so a figure looking at a raised point stays upright. Two equal points give 0.
float yaw_towards(Vec3 from, Vec3 to) {
    Vec3 d = to - from;
    return std::atan2(d.x, d.z) * kRad2Deg;
}

// Yaw and pitch (no roll) of a camera at `from` looking at `to`.
Vec3 look_euler(Vec3 from, Vec3 to) {
    const Vec3 d = to - from;
    // Horizontal distance, so the pitch is measured against the ground. Positive pitch looks down:
    // from (0, 10, 0) to (0, 0, 10), flat is 10 and atan2(10, 10) gives 45 degrees, with yaw 0.
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return {std::atan2(-d.y, flat) * kRad2Deg, std::atan2(d.x, d.z) * kRad2Deg, 0};
}

// One key of a camera move: at time t the camera stands at pos and faces look.
struct Shot {
    float t;
    Vec3 pos, look;
};

// Turns shots into a clip with one position key and one rotation key per shot, at the same times.
// The shots have to be in time order, since each yaw is unwrapped against the one before. After a
// yaw of 170, a raw -170 differs by -340, so it becomes 190 and the camera turns 20 degrees
// instead of 340.
ClipPtr fly(const std::string& name, const std::vector<Shot>& shots) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    std::vector<AnimKey> p, r;
    Vec3 prev_euler{};
    for (const auto& s : shots) {
        Vec3 e = look_euler(s.pos, s.look);
        // Keep yaw continuous so a pan never spins the long way round.
        if (!r.empty()) {
            while (e.y - prev_euler.y > 180) e.y -= 360;
            while (e.y - prev_euler.y < -180) e.y += 360;
        }
        // Keeps the unwrapped angle, not the raw one, so a pan that goes round more than once
        // keeps counting past 180 or 360.
        prev_euler = e;
        p.push_back({s.t, s.pos});
        r.push_back({s.t, e});
    }
    // The empty path means the object that carries the Animation; handover_camera adds a track for
    // its child by giving the child's name instead.
    c->track("", AnimProperty::Position, p);
    c->track("", AnimProperty::Rotation, r);
    return c;
}

// A still camera, turned once at build time towards `look`, which must differ from `pos` or there
// is no direction to turn to. The default depth of 1 ranks it above the driving camera's 0; the
// cameras that end levels 4 and 8 pass 2 to rank above both.
GameObject* camera(Runtime& rt, GameObject* parent, const std::string& name, Vec3 pos, Vec3 look,
                   bool active, float depth = 1) {
    GameObject* o = CityProps::group(rt, parent, name, pos, Quat::look_rotation(look - pos));
    auto* c = o->add<Camera>();
    c->depth = depth;
    c->field_of_view = 50;
    o->set_active(active);
    return o;
}

// A camera that films a while and then hands the picture back to the driving camera: the
// lens is a child the clip switches off.
GameObject* handover_camera(Runtime& rt, GameObject* parent, const std::string& name,
                            const std::vector<Shot>& shots, float hand_over) {
    // Placed at the first shot, so the list must not be empty. The Camera goes on the child while
    // the Animation stays on the parent: the clip can then switch the picture off without
    // switching off the object that plays it.
    GameObject* o = CityProps::group(rt, parent, name, shots.front().pos);
    GameObject* lens = CityProps::group(rt, o, "Lens");
    lens->add<Camera>()->depth = 1;
    auto* anim = o->add<Animation>();
    auto c = fly(name + "_pan", shots);
    // The x component is the switch: 1 turns the lens on at time 0 and 0 turns it off at
    // hand_over. The track path must match the child's name, "Lens".
    c->track("Lens", AnimProperty::Active, {{0, {1, 0, 0}}, {hand_over, {0, 0, 0}}});
    anim->add_clip(c);
    anim->play_automatically = true;
    // Built switched off; with play_automatically set, the move belongs to the moment something
    // switches the camera on.
    o->set_active(false);
    return o;
}

MaterialPtr dress(const char* name, Color c) {
    return CityProps::material(name, c);
}

// The dress index wraps round the material list, which must already be filled by build_shared,
// since an empty list would mean a modulo by zero. For a male figure, index 3 picks dress_m3. A
// female figure also needs a child named "Body" from CityFigure::build, because the DressUpdate
// goes there and the lookup is not checked.
GameObject* figure(Build& b, GameObject* parent, const std::string& name, Vec3 pos, Vec3 facing,
                   bool female, int dress_index) {
    const auto& list = female ? b.gm->femaleMaterials : b.gm->maleMaterils;
    MaterialPtr m = list[static_cast<std::size_t>(dress_index) % list.size()];
    GameObject* f = CityFigure::build(b.rt, parent, name, pos, yaw_towards(pos, facing), m, female);
    if (female) {
        auto* d = f->find_child("Body")->add<DressUpdate>();
        d->gender = GenderType::female;
        // Holds the index before wrapping. The women in this scene use 1 to 4 out of six dresses,
        // so the number and the material chosen above agree.
        d->dressNumber = dress_index;
    }
    return f;
}

// A figure that walks into the taxi when its entry state starts.
GameObject* boarding(Build& b, GameObject* parent, const std::string& name, const Frame& at,
                     bool female, int dress_index, const std::string& state, bool hidden = false) {
    // The passenger starts 4.2 units to the kerb side of the taxi's place and ends 1.3 from its
    // centre line, a little behind the middle. The figure faces the door, and the clip is made
    // from the same two points, so the walk begins exactly where the figure stands.
    const Vec3 from = at.at(-0.6f, 4.2f);
    const Vec3 door = at.at(-0.4f, 1.3f);
    GameObject* f = figure(b, parent, name, from, door, female, dress_index);
    auto* a = f->add<Animator>();
    a->add_state(state, CityFigure::enter_clip(state, from, door, 2.3f));
    if (hidden) f->local_scale = {0, 0, 0};  // appears as the state starts
    return f;
}

// Puts n people on a ring of radius 1.6 round the centre, each 2.4 radians (about 137.5 degrees)
// on from the last, so neighbours in the count do not stand side by side. Three people land at
// about 0, 137.5 and 275 degrees. Even numbers are women, and dresses start at index 2.
GameObject* crowd(Build& b, GameObject* parent, const std::string& name, Vec3 centre, Vec3 look,
                  int n) {
    GameObject* g = CityProps::group(b.rt, parent, name);
    for (int i = 0; i < n; ++i) {
        const float a = i * 2.4f;
        Vec3 p = centre + Vec3{std::cos(a) * 1.6f, 0, std::sin(a) * 1.6f};
        figure(b, g, name + "_" + std::to_string(i), p, look, i % 2 == 0, i + 2);
    }
    return g;
}

// Needs build_ui to have run, since the collider is handed to the SolidWhenDriving on DRVCANVAS.
// The closed door is made before VehicleModel::dress adds the body, which is what keeps it the
// first child.
GameObject* bus(Build& b, GameObject* parent, const std::string& name, Vec3 pos, float yaw) {
    GameObject* o = CityProps::group(b.rt, parent, name, pos, Quat::euler(0, yaw, 0));
    auto paint = CityProps::material("bus_paint", Color::rgb(40, 110, 200));
    // Child 0: the closed door, on the kerb side.
    CityProps::prop(b.rt, o, "DoorClosed", MeshShape::Box, {1.27f, 1.4f, 3.0f}, {0.06f, 2.2f, 1.2f},
                    CityProps::material("bus_door", Color::rgb(30, 60, 120)));
    VehicleModel::dress(b.rt, o, VehicleModel::bus(), 0, paint,
                        CityProps::material("bus_rim", Color::rgb(210, 210, 215), "rim_steel"),
                        {.one_mesh = true});
    // Half the height, 1.6, as the centre puts the bottom of the 3.2 high box level with the bus's
    // own origin, on the ground.
    auto* box = o->add<BoxCollider>();
    box->size = {2.5f, 3.2f, 11.5f};
    box->center = {0, 1.6f, 0};
    if (auto* solids = b.gm->DRVCANVAS->get<SolidWhenDriving>()) solids->hold(o);
    return o;
}

// Makes what the levels have in common and both managers. It runs before build_ui, which writes
// into gm and lm and looks up the driving camera, and before any figure, which needs the dress
// materials filled here.
void build_shared(Build& b) {
    Runtime& rt = b.rt;
    GameObject* sun = CityProps::group(rt, nullptr, "Sun", {0, 100, 0}, Quat::euler(50, -35, 0));
    auto* daylight = sun->add<Light>();
    daylight->intensity = 1.1f;
    daylight->sky = true;

    GameObject* gmo = rt.create("GameManager");
    GameManager* gm = gmo->add<GameManager>();
    b.gm = gm;
    // A missing catalogue is logged, not fatal: carData stays unset and build_taxis then makes a
    // single taxi.
    try {
        gm->carData = Catalogue::shared();
    } catch (const std::exception& e) {
        rt.log().error(std::string("gameplay: no vehicle catalogue: ") + e.what());
    }
    // The position in these two lists is the dress index passed to figure() and boarding(), so a
    // new colour belongs at the end. Inserting one would change the clothes of people placed by
    // number.
    gm->femaleMaterials = {
        dress("dress_f0", Color::rgb(200, 40, 90)),  dress("dress_f1", Color::rgb(240, 140, 40)),
        dress("dress_f2", Color::rgb(120, 70, 170)), dress("dress_f3", Color::rgb(40, 150, 160)),
        dress("dress_f4", Color::rgb(30, 40, 70)),   dress("dress_f5", Color::rgb(230, 220, 120))};
    // Levels 7 and 10 ask for index 8 by number and level 8 for index 9, so the last two entries
    // have to keep their places.
    gm->maleMaterils = {
        dress("dress_m0", Color::rgb(60, 90, 160)),  dress("dress_m1", Color::rgb(150, 40, 40)),
        dress("dress_m2", Color::rgb(80, 120, 60)),  dress("dress_m3", Color::rgb(200, 200, 200)),
        dress("dress_m4", Color::rgb(110, 80, 50)),  dress("dress_m5", Color::rgb(40, 40, 40)),
        dress("dress_m6", Color::rgb(220, 180, 60)), dress("dress_m7", Color::rgb(100, 100, 120)),
        dress("dress_m8", Color::rgb(20, 20, 30)),     // a dark suit
        dress("dress_m9", Color::rgb(250, 130, 20))};  // a work vest

    // Music.
    GameObject* music = rt.create("BGSound");
    auto* src = music->add<AudioSource>();
    src->clip = "music";
    src->loop = true;
    src->play_on_awake = true;
    gm->bgsound = music;
    GameObject* tm = rt.create("TerminalMusic");
    auto* tms = tm->add<AudioSource>();
    tms->clip = "terminal";
    tms->loop = true;
    tms->play_on_awake = true;
    // Both tracks are set to loop and to play on awake; this one is switched off, so BGSound is
    // the one that is on when the scene starts.
    tm->set_active(false);
    gm->terminamusc = tm;

    // Cameras.
    GameObject* drv = rt.create("drvcam");
    // Depth 0 is the lowest of the scene's cameras. A cut-scene camera at 1 or 2 covers it while
    // on, and the driving view is back as soon as that one goes off.
    drv->add<Camera>()->depth = 0;
    drv->add<TaxiCamera>();
    gm->drvcam = drv;
    GameObject* fx = CityProps::group(rt, drv, "fxcam");
    auto* fxc = fx->add<Camera>();
    fxc->depth = 5;
    // Eight pieces hang 4 units in front of the effects camera, from x -2.1 to 2.1 in steps of
    // 0.6, at heights 1, 1.5 and 2 in turn. The material name and the colour both come from i % 4,
    // so pieces 1 and 5 ask for the same name with the same colour.
    for (int i = 0; i < 8; ++i) {
        auto m = CityProps::material("confetti" + std::to_string(i % 4),
                                     i % 4 == 0   ? Color::rgb(255, 80, 80)
                                     : i % 4 == 1 ? Color::rgb(80, 200, 255)
                                     : i % 4 == 2 ? Color::rgb(255, 220, 60)
                                                  : Color::rgb(120, 255, 120));
        GameObject* p = CityProps::prop(rt, fx, "Confetti", MeshShape::Box,
                                        {(i - 3.5f) * 0.6f, 1.0f + (i % 3) * 0.5f, 4.0f},
                                        {0.12f, 0.12f, 0.02f}, m, {0, 0, i * 30.0f});
        p->add<Rotate_Ring>();
    }
    fx->set_active(false);
    gm->fxcam = fx;

    // The arrow that points the way to the drop-off while driving.
    GameObject* guide = rt.create("DropGuide");
    GameObject* arrow = CityProps::group(rt, guide, "Arrow");
    auto green = CityProps::material("guide_arrow", Color::rgb(70, 230, 110));
    green->shader = "Unlit";
    CityProps::prop(rt, arrow, "Shaft", MeshShape::Box, {0, 0, -0.3f}, {0.35f, 0.12f, 1.2f}, green);
    // The two halves of the head are turned 40 degrees inwards so that they meet ahead of the
    // shaft. The front end of the left one is at x = -0.22 + 0.45 * sin 40, about 0.07, and z
    // about 0.69; the right one mirrors it, so they overlap slightly at the tip. The shaft ends at
    // z 0.3, inside the head.
    CityProps::prop(rt, arrow, "HeadL", MeshShape::Box, {-0.22f, 0, 0.35f}, {0.18f, 0.12f, 0.9f},
                    green, {0, 40, 0});
    CityProps::prop(rt, arrow, "HeadR", MeshShape::Box, {0.22f, 0, 0.35f}, {0.18f, 0.12f, 0.9f},
                    green, {0, -40, 0});
    // Raised at the tail so the chase camera sees its face, not its edge.
    arrow->local_rotation = Quat::euler(-30, 0, 0);
    arrow->local_scale = {1.6f, 1.6f, 1.6f};
    arrow->set_active(false);
    // The component sits on the parent, which stays active, because the arrow itself is switched
    // off here and has to be shown later from outside.
    auto* pointer = guide->add<DropGuide>();
    pointer->arrow = arrow;
    pointer->height = 2.6f;

    // The way along the streets: a strip on the road and a column of light over the target.
    GameObject* way = rt.create("RouteGuide");
    auto strip_mat = CityProps::material("route_strip", Color::rgb(60, 200, 255, 200));
    strip_mat->shader = "Unlit";
    GameObject* strip = rt.create("RouteStrip");
    // Only a material is set; the renderer gets no mesh here. The strip goes to the RouteGuide
    // below, whose roads describe the streets.
    auto* strip_renderer = strip->add<MeshRenderer>();
    strip_renderer->materials.push_back(strip_mat);
    strip_renderer->cast_shadows = false;
    strip->set_active(false);
    auto beam_mat = CityProps::material("route_beacon", Color::rgb(255, 214, 70, 90));
    beam_mat->shader = "Unlit";
    GameObject* beacon = CityProps::prop(rt, nullptr, "RouteBeacon", MeshShape::Cylinder,
                                         {0, 30, 0}, {2.4f, 30, 2.4f}, beam_mat);
    if (auto* r = beacon->get<MeshRenderer>()) r->cast_shadows = false;
    beacon->set_active(false);
    // As with the arrow, the guide is on an object that stays on, while the strip and the beacon
    // it holds start off.
    auto* route = way->add<RouteGuide>();
    route->roads = b.city->shared_roads();
    route->strip = strip;
    route->beacon = beacon;

    // Level set-up.
    GameObject* lmo = rt.create("LevelManager");
    b.lm = lmo->add<LevelManager>();
}

// Speed, distance, this level's coins and the corner map, clear of the driving controls
// (bottom corners), the badges and the pause button (top row) at every screen shape.
void build_driving_hud(Build& b) {
    Runtime& rt = b.rt;
    const Color dark = Color::rgb(0, 0, 0, 150);
    const Color yellow = Color::rgb(255, 193, 37);
    GameObject* canvas = ui::canvas(rt, "DrivingHud", 2);
    auto* hud = canvas->add<DrivingHud>();
    hud->roads = b.city->shared_roads();
    // DrivingHud sits on the canvas and only this group is switched off, so the component stays on
    // an active object while its display is hidden.
    GameObject* root = hud->root = ui::group(rt, canvas, "Hud");
    root->set_active(false);

    // Below the level and cash badges (150 units of their canvas from the top, never more
    // than 150 of this one) and above the wheel (300) on the lowest canvas, 2400x1080's 644.
    GameObject* map = ui::group(rt, root, "Minimap", Place::anchored(0, 1, 170, 170, 105, -243));
    hud->map = map->add<MinimapView>();

    // The 140 high gauge is centred 192 below the top, so it spans 122 to 262. The pause button
    // ends 102 below the top of its own canvas, which leaves about 20 units between them. The map
    // opposite spans 158 to 328, and 644 - 328 = 316 keeps it above the wheel's 300.
    GameObject* gauge =
        ui::panel(rt, root, "Gauge", Place::anchored(1, 1, 190, 140, -115, -192), dark);
    hud->speed = ui::text(rt, gauge, "Speed", Place::at(95, 112, 180, 40), "0 km/h", 32);
    hud->distance = ui::text(rt, gauge, "Distance", Place::at(95, 74, 180, 34), "-- m", 24, yellow);
    ui::image(rt, gauge, "Coin", Place::at(50, 30, 28, 28), yellow, "coin");
    hud->coins = ui::text(rt, gauge, "LevelCoinText", Place::at(115, 30, 100, 36), "0", 26);
    // The negative x puts the pop outside the gauge, on its left, where it does not cover the coin
    // count. "+20" is just the text it starts with.
    hud->coin_pop = ui::text(rt, gauge, "CoinPop", Place::at(-40, 30, 80, 40), "+20", 28, yellow);
    // The left hand's screen is this one's mirror image; the pop stays on the inner side.
    canvas->add<HandedLayout>()->elements = {map->get<RectTransform>(), gauge->get<RectTransform>(),
                                             hud->coin_pop->object().get<RectTransform>()};

    // The horn sits low in the middle, between the wheel or the arrows and the pedals.
    auto* horn = canvas->add<TaxiHorn>();
    // Each sound here gets a child object with an AudioSource of its own, so the horn, the tyres
    // and the crash can be set separately.
    horn->sound = CityProps::group(rt, canvas, "HornSound")->add<AudioSource>();
    horn->sound->clip = "horn";
    ui::button(
        rt, root, "Horn", Place::anchored(0.5f, 0, 120, 70, 0, 60), "HORN", "honk",
        [horn] { horn->honk(); }, Color::rgb(255, 255, 255, 170));

    // Tyres and hits, heard and felt through the driving camera.
    auto* impacts = canvas->add<TaxiImpacts>();
    // The screech loops at half volume, since a skid has no fixed length; the crash below is left
    // without the loop flag.
    impacts->screech = CityProps::group(rt, canvas, "ScreechSound")->add<AudioSource>();
    impacts->screech->clip = "screech";
    impacts->screech->loop = true;
    impacts->screech->volume = 0.5f;
    impacts->crash = CityProps::group(rt, canvas, "CrashSound")->add<AudioSource>();
    impacts->crash->clip = "crash";
    // Works only once build_shared has made the driving camera; without one the component is given
    // null.
    impacts->camera = b.gm->drvcam ? b.gm->drvcam->get<TaxiCamera>() : nullptr;
}

// Builds the canvases and panels and files the widgets that change in fields of gm and lm, so
// build_shared must have run. Handlers capture gm as a bare pointer, so GameManager has to live as
// long as the buttons. Panels are filled first and switched off at the end; leaving out that last
// call would have one open over the start of the level.
void build_ui(Build& b) {
    Runtime& rt = b.rt;
    GameManager* gm = b.gm;
    LevelManager* lm = b.lm;
    const Color panel_bg = Color::rgb(20, 28, 48);
    const Color yellow = Color::rgb(255, 193, 37);

    // HUD.
    GameObject* hud = ui::canvas(rt, "drvcanvas1", 1);
    fit_canvas(hud);
    place_banner(hud, kPanelBanner);
    gm->drvcanvas1 = hud;
    // The badges stack in the corner: the top banner takes the middle of the row, and on a
    // 4:3 screen it leaves no more than 210 units beside it.
    GameObject* lvl = ui::panel(rt, hud, "LevelBadge", Place::anchored(0, 1, 180, 64, 110, -50),
                                Color::rgb(0, 0, 0, 150));
    ui::text(rt, lvl, "Label", Place::at(62, 32, 104, 50), "LEVEL", 26, yellow);
    lm->levelno = ui::text(rt, lvl, "levelno", Place::at(145, 32, 60, 50), "1", 34);
    GameObject* cash = ui::panel(rt, hud, "CashBadge", Place::anchored(0, 1, 180, 56, 110, -118),
                                 Color::rgb(0, 0, 0, 150));
    ui::image(rt, cash, "Coin", Place::at(30, 28, 38, 38), yellow, "coin");
    gm->EANTTEXT = ui::text(rt, cash, "EANTTEXT", Place::at(110, 28, 124, 46), "0", 30);
    Button* pause_button =
        ui::button(rt, hud, "PauseButton", Place::anchored(1, 1, 84, 84, -60, -60), "", "pause",
                   [gm] { gm->pause(); });
    // The button was given an empty label, so its own Image carries the icon.
    pause_button->game_object()->get<Image>()->sprite = "pause";
    hud->add<HandedLayout>()->elements = {lvl->get<RectTransform>(), cash->get<RectTransform>(),
                                          pause_button->object().get<RectTransform>()};

    // Driving controls: shown by OK, hidden at the drop-off.
    GameObject* drive = ui::canvas(rt, "DRVCANVAS", 2);
    drive->set_active(false);
    gm->DRVCANVAS = drive;
    // Must be attached before any level is built: bus() and the parked cars of level 2 hand it
    // their colliders, and level 2 does so without checking that it exists.
    drive->add<SolidWhenDriving>();
    build_driving_hud(b);

    // Offered over cut-scenes seen before; held, not clicked.
    GameObject* ff_canvas = ui::canvas(rt, "FastForward", 9);
    auto* ff = ff_canvas->add<SceneFastForward>();
    ff->remember_only_with_window = true;
    // The handler name is empty and the callback null because the Button itself is given to
    // SceneFastForward, which works from the hold.
    ff->control =
        ui::button(rt, ff_canvas, "FastForwardButton", Place::anchored(0.5f, 0, 340, 70, 0, 70),
                   "hold to fast-forward", "", nullptr, Color::rgb(255, 255, 255, 200));
    ff->control->game_object()->set_active(false);

    // Fade between cut-scene shots.
    GameObject* fade_canvas = ui::canvas(rt, "FadeCanvas", 5);
    fit_canvas(fade_canvas);
    GameObject* fade =
        ui::image(rt, fade_canvas, "fadepanel", Place::fill(), Color::rgb(0, 0, 0, 170));
    fade->set_active(false);
    lm->fadepanel = fade;

    GameObject* panels = ui::canvas(rt, "Panels", 10);
    fit_canvas(panels);

    // Mission panel.
    GameObject* mission = ui::panel(rt, panels, "instructionpanel",
                                    Place::anchored(0.5f, 0.5f, 760, 380), panel_bg, 24);
    mission->add<ModalPanel>();
    // Place::at gives a centre counted from the panel's lower left corner: 380 is half of the 760
    // width, and 320 of the 380 height puts the title near the top. The panels below follow the
    // same scheme.
    ui::text(rt, mission, "Title", Place::at(380, 320, 600, 60), "MISSION", 44, yellow);
    gm->instruction = ui::text(rt, mission, "instruction", Place::at(380, 200, 680, 160), "", 30);
    // The box stays 680 by 160 whatever mission text is put in, so the text has to adapt to it.
    gm->instruction->best_fit = true;
    gm->instruction->keep_whole = true;
    // Two listeners hang on this button: GameManager's OK, and one that hides the panel. The
    // hiding is not part of the first callback, so replacing the listeners by one has to keep both
    // effects.
    ui::button(rt, mission, "OKButton", Place::at(380, 60, 220, 76), "OK", "OK", [gm] {
        gm->OK();
    })->add_listener("instructionpanel.hide", [mission] { mission->set_active(false); });
    mission->set_active(false);
    gm->instructionpanel = mission;

    // Victory, shown for the last seconds of the drop-off.
    GameObject* victory =
        ui::panel(rt, panels, "Victorypanel", Place::anchored(0.5f, 0.5f, 640, 200, 0, 40),
                  Color::rgb(0, 0, 0, 160), 30);
    ui::text(rt, victory, "Text", Place::fill(), "FARE COMPLETE!", 64, yellow);
    victory->set_active(false);
    gm->Victorypanel = victory;

    // Completion panel; child 0 is the coin counter that goes away after a few seconds.
    GameObject* done =
        ui::panel(rt, panels, "completepanel", Place::anchored(0.5f, 0.5f, 700, 470), panel_bg, 28);
    done->add<ModalPanel>();
    // Must stay the first object made under the panel, because it is found as child 0; anything
    // new in the panel goes after it.
    GameObject* counter = ui::group(rt, done, "CoinCounter", Place::at(350, 305, 400, 70));
    ui::image(rt, counter, "Coin", Place::at(120, 35, 56, 56), yellow, "coin");
    gm->coinCounterText =
        ui::text(rt, counter, "coinCounterText", Place::at(230, 35, 160, 60), " 0", 40);
    ui::text(rt, done, "Title", Place::at(350, 412, 600, 70), "LEVEL COMPLETE", 52, yellow);
    ui::text(rt, done, "CashLabel", Place::at(250, 232, 260, 50), "CASH", 30);
    gm->totalCoins =
        ui::text(rt, done, "totalCoins", Place::at(450, 232, 260, 50), "0", 36, yellow);
    Button* x2 = ui::button(
        rt, done, "reward2x", Place::at(350, 148, 340, 70), "DOUBLE REWARD", "DoubleReward",
        [gm] { gm->DoubleReward(); }, Color::rgb(60, 200, 90));
    gm->reward2x = x2->game_object();
    ui::button(rt, done, "HomeButton", Place::at(200, 60, 200, 70), "HOME", "home",
               [gm] { gm->home(); });
    ui::button(rt, done, "NextButton", Place::at(500, 60, 200, 70), "NEXT", "next",
               [gm] { gm->next(); });
    done->add<Show_Panel_InterstitialAd>();
    place_reward_offer(done, std::string(ShowRewardedAd::kRwrd500));
    place_banner(done, kPanelBanner);
    done->set_active(false);
    gm->completepanel = done;

    // Pause panel, on the right: the medium rectangle it shows takes the bottom left, which
    // on a 4:3 screen leaves 480 units. Short enough to stay under the corner badges on the
    // widest screens, whichever side they are on.
    GameObject* pause = ui::panel(rt, panels, "pauseMenu",
                                  Place::anchored(1, 0.5f, 440, 400, -250, 0), panel_bg, 28);
    // Centred 250 from the right edge and 440 wide, the panel reaches from 30 to 470 units, just
    // inside the 480 left on a 4:3 screen. There is room for only 10 units more.
    pause->add<ModalPanel>();
    ui::text(rt, pause, "Title", Place::at(220, 356, 380, 56), "PAUSED", 44, yellow);
    // Five rows of 54 stand 60 apart, from 290 down to 50, with gaps of 6. The lowest starts 23
    // above the panel's bottom edge, so a sixth row needs a taller panel or a smaller step. The
    // Button is kept for the P key at the end.
    Button* resume = ui::button(rt, pause, "Resume", Place::at(220, 290, 340, 54), "RESUME",
                                "resume", [gm] { gm->resume(); });
    ui::button(rt, pause, "Restart", Place::at(220, 230, 340, 54), "RESTART", "restart",
               [gm] { gm->restart(); });
    ui::button(rt, pause, "Settings", Place::at(220, 170, 340, 54), "SETTINGS", "settting",
               [gm] { gm->settting(); });
    ui::button(
        rt, pause, "Skip", Place::at(220, 110, 340, 54), "SKIP LEVEL", "skiplevel",
        [gm] { gm->skiplevel(); }, Color::rgb(60, 200, 90));
    ui::button(rt, pause, "Home", Place::at(220, 50, 340, 54), "HOME", "home",
               [gm] { gm->home(); });
    place_reward_offer(pause, std::string(ShowRewardedAd::kSkipLVL));
    place_banner(pause, kPanelBanner);
    pause->add<ShowMediumRectangle>();
    pause->set_active(false);
    gm->pauseMenu = pause;

    // Settings: music and the control scheme. Opened over the pause panel, it dims and
    // blocks the whole screen, so nothing beneath it takes a press.
    GameObject* set =
        ui::panel(rt, panels, "settingpanel", Place::fill(), Color::rgb(0, 0, 0, 140), 0);
    GameObject* set_box =
        ui::panel(rt, set, "Box", Place::anchored(0.5f, 0.5f, 640, 460), panel_bg, 28);
    ui::text(rt, set_box, "Title", Place::at(320, 410, 400, 60), "SETTINGS", 44, yellow);
    ui::text(rt, set_box, "MusicLabel", Place::at(170, 320, 220, 50), "MUSIC", 30);
    // The label tells the present state and the press changes it: the button that reads MUSIC OFF
    // calls musicon. Both buttons lie on the same spot, so only one of them may be active at a
    // time.
    gm->muscon = ui::button(
                     rt, set_box, "muscon", Place::at(450, 320, 200, 64), "MUSIC OFF", "musicon",
                     [gm] { gm->musicon(); }, Color::rgb(200, 70, 70))
                     ->game_object();
    gm->muscioff = ui::button(
                       rt, set_box, "muscioff", Place::at(450, 320, 200, 64), "MUSIC ON",
                       "musicoff", [gm] { gm->musicoff(); }, Color::rgb(60, 200, 90))
                       ->game_object();
    // Matches the scene's start, when BGSound plays: only the MUSIC ON button is left showing.
    gm->muscon->set_active(false);
    ui::text(rt, set_box, "ControlLabel", Place::at(320, 240, 400, 50), "CONTROLS", 30);
    ui::button(rt, set_box, "Steering", Place::at(120, 160, 180, 64), "WHEEL", "steering",
               [gm] { gm->steering(); });
    ui::button(rt, set_box, "Touch", Place::at(320, 160, 180, 64), "BUTTONS", "Touch",
               [gm] { gm->Touch(); });
    ui::button(rt, set_box, "Gyro", Place::at(520, 160, 180, 64), "TILT", "gyro",
               [gm] { gm->gyro(); });
    ui::button(rt, set_box, "Back", Place::at(520, 50, 180, 64), "BACK", "settingback",
               [gm] { gm->settingback(); });
    // Ours, beside the schemes: which hand the driving screen is laid out for.
    auto* hand = panels->add<HandedSetting>();
    // HandedSetting is on the Panels canvas, not in the settings panel, so it is not switched off
    // along with it. The toggle captures it as a bare pointer, which holds because the button is
    // on the same canvas.
    hand->toggle_button = ui::style::button(
        rt, set_box, "LeftHanded", Place::at(120, 50, 180, 64), "HAND: RIGHT",
        HandedSetting::kHandler, [hand] { hand->toggle(); }, ui::style::kGrey);
    // The medium rectangle would cover the settings' buttons: it steps aside meanwhile.
    auto* aside = set->add<Enable_Disable_Handler>();
    // The ad manager is looked up when the panel opens or closes, not captured now, and the call
    // is skipped where there is none.
    aside->onEnable.push_back({"AdsManager.HideMediumRectangleAd", [] {
                                   if (AdsManager::Instance)
                                       AdsManager::Instance->HideMediumRectangleAd();
                               }});
    // The counterpart of the hiding above; without it the pause panel would come back with its
    // rectangle still gone.
    aside->onDisable.push_back({"AdsManager.ShowMediumRectangleads", [] {
                                    if (AdsManager::Instance)
                                        AdsManager::Instance->ShowMediumRectangleads();
                                }});
    set->set_active(false);
    gm->settingpanel = set;

    // Loading.
    GameObject* loading =
        ui::panel(rt, panels, "loadingPanel", Place::fill(), Color::rgb(10, 14, 26), 0);
    ui::text(rt, loading, "Text", Place::anchored(0.5f, 0.5f, 600, 80), "LOADING...", 48, yellow);
    loading->set_active(false);
    gm->loadingPanel = loading;

    // P presses the pause button, or resume while the pause panel is on top.
    auto* keys = rt.create("PauseKey")->add<KeyShortcut>();
    keys->key = Key::P;
    // The key works on the Button objects kept above, so it goes through the same handlers as a
    // press on the screen.
    keys->add(resume);
    keys->add(pause_button);
}

// Makes one taxi per catalogue entry, in catalogue order, so players[i] is car i. With no
// catalogue it makes one, car 0. It needs the dress materials from build_shared and DRVCANVAS from
// build_ui.
void build_taxis(Build& b) {
    const std::size_t n = b.gm->carData ? b.gm->carData->cars.size() : 1;
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* taxi =
            CityTaxi::build(b.rt, static_cast<int>(i), b.gm->femaleMaterials, b.gm->maleMaterils);
        if (auto* v = taxi->get<VehicleController>()) v->controls_root = b.gm->DRVCANVAS;
        // The record for the registry holds material names, while the materials themselves go
        // along as the last argument.
        SceneJson fem = SceneJson::array(), mal = SceneJson::array();
        for (auto& m : b.gm->femaleMaterials) fem.push_back(m->name);
        for (auto& m : b.gm->maleMaterils) mal.push_back(m->name);
        // Tells the registry that the "Taxi" builder made this object, with the values used just
        // above: car index, both dress lists and the controls' root. These have to be kept in step
        // with the call to CityTaxi::build, and "DRVCANVAS" with the name given to that canvas.
        ComponentRegistry::mark_built_by(
            taxi, "Taxi", {{"car", i}, {"female", fem}, {"male", mal}, {"controls", "DRVCANVAS"}},
            [&] {
                // One list for both genders, women first; the names recorded above keep the two
                // apart.
                auto v = b.gm->femaleMaterials;
                v.insert(v.end(), b.gm->maleMaterils.begin(), b.gm->maleMaterils.end());
                return v;
            }());
        b.lm->players.push_back(taxi);
    }
}

// The objects of one level: start point, drop-off zone, coins, people and cameras.
void build_level(Build& b, int n) {
    // Needs levels_root, both managers and the loaded city. What each level has in common comes
    // first, then the switch adds its own cast and cameras.
    Runtime& rt = b.rt;
    const CityLayout::Level& L = b.city->level(n);
    GameObject* root = CityProps::group(rt, b.levels_root, "Level" + std::to_string(n));
    // The steps are queued from level 1 up and each adds one entry, so level n is at index n - 1,
    // here and in startPos.
    b.lm->levels.push_back(root);
    GameObject* start =
        CityProps::group(rt, b.levels_root, "StartPoint" + std::to_string(n),
                         L.pickup.position + Vec3{0, kCarHeight, 0}, L.pickup.rotation);
    // The start point hangs under the common root, not under the level's, so it does not go off
    // with the level. It is raised by kCarHeight so that a taxi put there stands on the road.
    b.lm->startPos.push_back(start);
    LevelMarkers::drop_zone(rt, root, *b.city, n);
    LevelMarkers::coins(rt, root, *b.city, n);

    const Frame P = frame_of(L.pickup);
    const Frame D = frame_of(L.dropoff);
    // One unit above the pickup: the point cameras aim at to keep the taxi in the middle, not its
    // wheels.
    const Vec3 taxi = P.at(0, 0, 1);
    LevelManager* lm = b.lm;
    GameManager* gm = b.gm;
    // A camera with an Animation whose clips are added by the level. Unlike handover_camera it
    // does not set play_automatically, since there are several clips to be chosen by name.
    auto anim_cam = [&](const std::string& name, Vec3 pos, Vec3 look, bool active) {
        GameObject* c = camera(rt, root, name, pos, look, active);
        c->add<Animation>();
        return c;
    };

    switch (n) {
        case 1: {
            // The bus comes in, stops at the terminal, she walks over to the taxi.
            GameObject* road_bus =
                bus(b, root, "ROADBUS", P.at(-60, -3.4f), yaw_towards(P.at(0, 0), P.at(1, 0)));
            // The bus covers 66 units in 2.2, about 30 a second, then slows to about 15 while
            // crossing 12.4 units into the bay. The first key repeats the place the bus was built
            // at, so it does not jump. There is no rotation track, so it keeps its heading while
            // it crosses.
            auto* a = road_bus->add<Animation>();
            auto drive_in = std::make_shared<AnimationClip>();
            drive_in->name = "arrive";
            // Along the far lane past the taxi, then across into the bay by the terminal.
            drive_in->track("", AnimProperty::Position,
                            {{0, P.at(-60, -3.4f)}, {2.2f, P.at(6, -3.4f)}, {3, P.at(17, 2.4f)}});
            a->add_clip(drive_in);
            a->play_automatically = true;
            road_bus->set_active(false);
            gm->ROADBUS = road_bus;
            // The driving camera is off while the bus comes in: this one follows it to the stop.
            gm->l1cam = handover_camera(rt, root, "l1cam",
                                        {{0, P.at(-30, -8, 8), P.at(-10, -2, 1)},
                                         {5, P.at(6, -7, 5.5f), P.at(18, 2, 1.5f)}},
                                        5);
            // On from the start, unlike the other handover cameras, though it still waits for the
            // level's root. The bus stops at 3 and the lens goes off at 5, so the view holds on it
            // for 2 before the driving camera returns.
            gm->l1cam->set_active(true);
            // In the bay in front of the terminal, clear of the lane the taxi leaves by.
            GameObject* tbus =
                bus(b, root, "terminalbus", P.at(18, 3.4f), yaw_towards(P.at(0, 0), P.at(1, 0)));
            // A moving door in exactly the place where bus() put the fixed one.
            GameObject* bdoor = CityProps::group(rt, tbus, "busdoor", {1.27f, 1.4f, 3.0f});
            CityProps::prop(rt, bdoor, "Panel", MeshShape::Box, {}, {0.06f, 2.2f, 1.2f},
                            CityProps::material("bus_door", Color::rgb(30, 60, 120)));
            auto* da = bdoor->add<Animator>();
            auto open = std::make_shared<AnimationClip>();
            open->name = "Open";
            // Keys are positions within the bus. The door moves 0.18 outwards, clear of the side,
            // and 1.2 forwards, which is its own width, so the opening is fully uncovered.
            open->track("", AnimProperty::Position,
                        {{0, {1.27f, 1.4f, 3.0f}}, {1.0f, {1.45f, 1.4f, 4.2f}}});
            da->add_state("Open", open);
            da->entry_state = "Open";
            // Open is the entry state, so the Animator is kept disabled; enabling it is what opens
            // the door.
            da->set_enabled(false);
            tbus->set_active(false);
            gm->terminalbus = tbus;
            lm->busdoor = bdoor;
            // Ahead of the bus, looking back at its door; then from the terminal's edge, in
            // front of its pillars, along the pavement she walks.
            gm->doorcam =
                camera(rt, root, "doorcam", P.at(28.5f, 7.8f, 2), P.at(20.8f, 4.7f, 1.4f), false);
            gm->terminacam =
                camera(rt, root, "terminacam", P.at(-5, 6.1f, 3.2f), P.at(8, 4, 1), false);
            GameObject* fem = figure(b, root, "FEMEL1", P.at(21, 5.2f), P.at(10, 5.5f), true, 1);
            auto* fa = fem->add<Animator>();
            fa->add_state("Walk", CityFigure::walk_clip("Walk"));
            fa->entry_state = "Walk";
            // Held back in the same way as the door, so she does not walk on the spot before her
            // scene.
            fa->set_enabled(false);
            auto* pf = fem->add<PathFollower>();
            // From beside the bus, along the pavement, to (1, 4.5), close to (-0.6, 4.2) where
            // boarding() starts its figure. Moving either end breaks the join between the two.
            pf->points = {P.at(19, 5.4f), P.at(8, 5.5f), P.at(1, 4.5f)};
            pf->speed = CityFigure::kWalkSpeed;
            lm->FEMEL1 = fem;
            lm->pepl1 = crowd(b, root, "pepl1", P.at(8, 4), P.at(0, 0), 3);
            // The same woman as FEMEL1, so it takes the same dress, index 1. It is built at zero
            // scale because both figures exist at once and she must not be seen twice.
            lm->GIRLENTERCAR = boarding(b, root, "GIRLENTERCAR", P, true, 1, "girlenter", true);
            break;
        }
        case 2: {
            lm->tarncam4 =
                camera(rt, root, "tarncam4", P.at(-14, -6, 6), L.pickup.landmark.position, false);
            lm->TARNCAM1 = camera(rt, root, "TARNCAM1", P.at(4, 4.5f, 2), P.at(-2, 4, 1.5f), false);
            lm->TARNCAM2 = camera(rt, root, "TARNCAM2", P.at(10, -4, 3), taxi, false);
            lm->tarncam3 = camera(rt, root, "tarncam3", P.at(-8, 4.5f, 2.5f), P.at(0, 2, 1), false);
            lm->manpassnger1 = boarding(b, root, "manpassnger1", P, false, 0, "MAN ENTER");
            GameObject* cars = CityProps::group(rt, root, "carsitem");
            for (int k = 0; k < 3; ++k)
                CityProps::prop(rt, cars, "ParkedCar", MeshShape::Box,
                                P.at(10 + k * 6.0f, 3.5f, 0.7f), {1.8f, 1.4f, 4.2f},
                                CityProps::material("parked" + std::to_string(k),
                                                    k == 0   ? Color::rgb(180, 30, 30)
                                                    : k == 1 ? Color::rgb(220, 220, 225)
                                                             : Color::rgb(30, 30, 35)),
                                {0, yaw_towards(P.at(0, 0), P.at(1, 0)), 0})
                    ->add<BoxCollider>();
            // Holding the group covers the three cars under it. They are 6 apart and 4.2 long, so
            // 1.8 is left between them.
            gm->DRVCANVAS->get<SolidWhenDriving>()->hold(cars);
            lm->carsitem = cars;
            break;
        }
        case 3: {
            lm->poepl3 = crowd(b, root, "poepl3", P.at(6, 3.2f), P.at(0, 0), 4);
            // Not hidden, so this passenger stands at the kerb in full size before boarding.
            // Levels 9 and 10 use the same state name for theirs.
            lm->passngser3 = boarding(b, root, "passngser3", P, true, 2, "femaleenter3");
            break;
        }
        case 4: {
            GameObject* lc = anim_cam("langracam", P.at(-12, -5, 5), taxi, true);
            auto* a = lc->get<Animation>();
            a->add_clip(fly("lagra", {{0, P.at(-14, -6, 6), P.at(2, 6, 0.5f)},
                                      {5, P.at(-2, -3, 3), P.at(2, 6, 0.5f)}}));
            // Starts at the position and aim where "lagra" ends, so the two play as one move; a
            // change to one end has to be made to the other.
            a->add_clip(fly("lagra2", {{0, P.at(-2, -3, 3), P.at(2, 6, 0.5f)},
                                       {5, P.at(6, 10, 2), P.at(2, 6, 0.5f)}}));
            lm->langracam = lc;
            lm->cam4 = handover_camera(
                rt, root, "cam4",
                {{0, P.at(10, 3, 2.5f), P.at(2, 6, 0.5f)}, {12, P.at(-6, 4, 3), taxi}}, 12);
            GameObject* injured = figure(b, root, "langra", P.at(2, 6, 0.3f), P.at(2, 8), false, 3);
            // Replaces the yaw that figure() gave, it does not add to it. The 0.3 of height keeps
            // the body above the ground once it is on its side.
            injured->local_rotation = Quat::euler(0, 0, 90);  // lying by the wreck
            lm->langra = injured;
            // Placed by the drop-off, not the pickup, and at depth 2 so that it covers the level's
            // other cameras.
            lm->CAMFISH4 = camera(rt, root, "CAMFISH4", D.at(-10, 8, 4), D.at(0, 1, 1), false, 2);
            break;
        }
        case 5: {
            // Six units ahead of the pickup along the lane. The marker is a flat disc with no
            // collider added, so the taxi can drive onto it.
            GameObject* stop = CityProps::group(rt, root, "stoppoint5", P.at(6, 0));
            CityProps::prop(rt, stop, "Marker", MeshShape::Cylinder, {0, 0.05f, 0}, {4, 0.05f, 4},
                            CityProps::material("stop_marker", Color::rgb(255, 230, 40, 150)));
            lm->stoppoint5 = stop;
            // The level opens on this camera, aimed at the landmark; hotelcam1 is built switched
            // off and follows it.
            lm->hotelcam2 =
                camera(rt, root, "hotelcam2", P.at(-10, -6, 4), L.pickup.landmark.position, true);
            lm->hotelcam1 = handover_camera(
                rt, root, "hotelcam1",
                // From across the street: the pavement's tables and the awning stay behind
                // the taxi, never in front of the lens.
                {{0, P.at(10, -4.5f, 2.6f), taxi}, {7.3f, P.at(-6, -4.5f, 3), taxi}}, 7.3f);
            GameObject* items = CityProps::group(rt, root, "hotelitem");
            crowd(b, items, "Diners", P.at(3, 3.4f), P.at(3, 8), 3);
            lm->hotelitem = items;
            break;
        }
        case 6: {
            GameObject* mc = anim_cam("mareezcam", P.at(-12, -4, 5), taxi, true);
            auto* a = mc->get<Animation>();
            // Three moves that join in the order mareezcam3, mareezcam1, mareezcam2, each starting
            // where the one before ends: at (-12, -4, 5), then at (0, -5, 3). The numbers in the
            // names do not give that order.
            a->add_clip(
                fly("mareezcam3", {{0, P.at(-20, -4, 9), taxi}, {3, P.at(-12, -4, 5), taxi}}));
            a->add_clip(fly("mareezcam1",
                            {{0, P.at(-12, -4, 5), taxi}, {2.5f, P.at(0, -5, 3), P.at(0, 4, 1)}}));
            // It ends by the kerb, clear of the entrance's canopy.
            a->add_clip(fly("mareezcam2",
                            {{0, P.at(0, -5, 3), P.at(0, 4, 1)}, {5, P.at(8, 1.2f, 2.6f), taxi}}));
            lm->mareezcam = mc;
            lm->doctor = figure(b, root, "doctor", P.at(1, 4.5f), taxi, false, 3);
            break;
        }
        case 7: {
            GameObject* plane = CityProps::group(rt, root, "PLANE", P.at(40, 40, 60));
            auto white = CityProps::material("plane_white", Color::rgb(245, 245, 250));
            // Turned 90 degrees about X so that the capsule's length lies along Z, the plane's
            // heading; the tail is at z -10 for the same reason.
            CityProps::prop(rt, plane, "Fuselage", MeshShape::Capsule, {}, {3, 12, 3}, white,
                            {90, 0, 0});
            CityProps::prop(rt, plane, "Wings", MeshShape::Box, {0, 0, 1}, {28, 0.4f, 4}, white);
            CityProps::prop(rt, plane, "Tail", MeshShape::Box, {0, 2.5f, -10}, {0.4f, 5, 3}, white);
            auto* a = plane->add<Animation>();
            auto fly_by = std::make_shared<AnimationClip>();
            fly_by->name = "land";
            fly_by->track("", AnimProperty::Position,
                          {{0, P.at(80, 60, 70)}, {5, P.at(-60, 40, 25)}});
            a->add_clip(fly_by);
            a->play_automatically = true;
            // Taken from the same two points as the flight keys, so the nose follows the path.
            // Change the keys and this line together, or the plane flies sideways.
            plane->local_rotation = Quat::look_rotation(P.at(-60, 40, 25) - P.at(80, 60, 70));
            lm->PLANE = plane;
            lm->vipman = figure(b, root, "vipman", P.at(3, 4.5f), taxi, false, 8);
            break;
        }
        case 8: {
            lm->labou8 = boarding(b, root, "labou8", P, false, 9, "MAN ENTER");
            // Like CAMFISH4, it films the drop-off at depth 2 and stays off until the end of the
            // level calls for it.
            lm->level8endcam =
                camera(rt, root, "level8endcam", D.at(14, -5, 5), D.at(0, 2, 1), false, 2);
            break;
        }
        case 9: {
            GameObject* cc = anim_cam("camf5nsh", P.at(-14, -6, 7), taxi, true);
            auto* a = cc->get<Animation>();
            a->add_clip(
                fly("cam5end", {{0, P.at(-30, -10, 14), taxi}, {7.5f, P.at(-14, -6, 7), taxi}}));
            // Picks up where "cam5end" stops, at (-14, -6, 7) with the taxi in view, and drops to
            // the kerb side where the student boards.
            a->add_clip(fly("cam5end2", {{0, P.at(-14, -6, 7), taxi},
                                         {4, P.at(-4, 4.5f, 2.5f), P.at(0, 4, 1)}}));
            lm->camf5nsh = cc;
            lm->student5 = boarding(b, root, "student5", P, true, 3, "femaleenter3");
            break;
        }
        case 10: {
            lm->bankgirl = boarding(b, root, "bankgirl", P, true, 4, "femaleenter3");
            lm->banker = figure(b, root, "banker", P.at(-2, 4.6f), taxi, false, 8);
            break;
        }
        // A level above 10 still gets its start point, drop zone and coins, just no people or
        // cameras of its own.
        default:
            break;
    }
    // Done last and for the whole tree: cameras marked active above, such as l1cam or mareezcam,
    // come on only with their level.
    root->set_active(false);
}

}  // namespace

// Only queues the work; the lambdas run later, after this function may have returned. Each holds a
// share of the Build, which therefore lives until the last step is dropped.
void build_gameplay_scene(SceneBuild& sb) {
    auto b = std::make_shared<Build>(sb.runtime);
    sb.step(
        [b] {
            // Both managers are made ahead of the city, so they exist even when loading it fails.
            make_save_manager(b->rt);
            make_ads_manager(b->rt);
            try {
                b->city = CityLayout::shared();
            } catch (const std::exception& e) {
                b->rt.log().error(std::string("gameplay: cannot load the city: ") + e.what());
                // The error is logged and the build carries on empty; the early return also skips
                // the streets, which need the city.
                b->failed = true;
                return;
            }
            CityStreets::build(b->rt, *b->city);
        },
        4);
    sb.step(
        [b] {
            if (b->failed) return;
            // The order is fixed: the UI writes into the managers made by build_shared, and the
            // analytics get a GameManager whose buttons and panels are already in place.
            build_shared(*b);
            build_ui(*b);
            bind_gameplay_analytics(b->rt, *b->gm);
        },
        2);
    sb.step(
        [b] {
            if (b->failed) return;
            build_taxis(*b);
            // Has to exist before the first level step, which hangs its root and start point here.
            b->levels_root = b->rt.create("Levels");
            CityTraffic::build(b->rt, *b->city);
        },
        2);
    // One step per level keeps each piece of work small. The number is captured by value, since
    // the loop is long over when the step runs.
    for (int n = 1; n <= CityLayout::kLevels; ++n)
        sb.step(
            [b, n] {
                if (!b->failed) build_level(*b, n);
            },
            1);
}

}  // namespace fl
