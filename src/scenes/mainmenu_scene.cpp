/*
 * Builds the main menu in queued steps: controllers first, then the display cars and lights, the
 * canvas with its main, promotion, settings and exit panels, the garage, and last the mode, level
 * and loading panels. The steps share one struct of raw pointers, and each fills in fields that
 * later steps read, so their order matters. Two controllers work on the same garage screen: the
 * menu browses and buys cars, the customiser handles parts, and both are handed the same cars,
 * panels and texts. Buttons carry a handler name beside their callback, and some are found again
 * by that name.
 */
#include "scenes/mainmenu_scene.hpp"
#include "scenes/save_manager_object.hpp"
#include "scenes/showroom_scene.hpp"

#include <array>
#include <memory>
#include <string>

#include "ads/pref_manager.hpp"
#include "ads/show_rewarded_ad.hpp"
#include "engine/audio_source.hpp"
#include "engine/camera.hpp"
#include "engine/light.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "frontend/cross_promotion.hpp"
#include "frontend/links.hpp"
#include "frontend/mainmenu.hpp"
#include "garage/carcustems.hpp"
#include "scenes/ad_placement.hpp"
#include "scenes/analytics_bindings.hpp"
#include "scenes/control_marker.hpp"
#include "scenes/customiser_choices.hpp"
#include "scenes/handed_setting.hpp"
#include "scenes/handling_bars.hpp"
#include "scenes/part_chooser_item.hpp"
#include "scenes/press_message.hpp"
#include "scenes/turntable.hpp"
#include "scenes/ui_builder.hpp"
#include "scenes/vehicle_model.hpp"
#include "state/pref_keys.hpp"

namespace fl {

namespace {

using namespace ui::style;

// The scene's objects as the steps make them, for the later steps to wire.
struct MenuScene {
    // The three controllers are set by the first step and the canvas by the third; until then they
    // are null. The struct points at objects made through the runtime and does not delete them.
    mainmenu* menu = nullptr;
    carcustems* garage = nullptr;
    CrossPromotion* promotion = nullptr;
    GameObject* canvas = nullptr;
};

// The four display cars of the chooser, the catalogue's taxis in their authored paint.
struct CarStyle {
    const char* name;
    Color paint;  // as authored, before any choice
};
// The position in this list is the car's index throughout: it picks the model from
// VehicleModel::taxi, the entry in both controllers' Cars and the paint in carMaterials. Adding a
// car also calls for two more decals.
const std::array<CarStyle, 4> kCars{{
    {"Sedan", Color::rgb(255, 193, 37)},
    {"Hatchback", Color::rgb(255, 140, 30)},
    {"Van", Color::rgb(240, 240, 235)},
    {"Limousine", Color::rgb(35, 35, 40)},
}};

// Paint choices, by index; the colour price table has one price per entry.
const std::array<std::pair<const char*, Color>, 5> kPaints{{
    {"Taxi Yellow", Color::rgb(255, 193, 37)},
    {"Cab White", Color::rgb(240, 240, 235)},
    {"Signal Red", Color::rgb(210, 40, 40)},
    {"Ocean Blue", Color::rgb(40, 100, 200)},
    {"Night Black", Color::rgb(30, 30, 34)},
}};
// Wheel textures, by index (textures the window paints itself, tinted by the wheel colour).
const std::array<std::pair<const char*, const char*>, 5> kRims{{
    {"STEEL", "metal"},
    {"STAR", "coin"},
    {"CHECK", "checker"},
    {"CHROME", "gradient"},
    {"WOOD", "wood"},
}};
// Two decals per car, entries 2c and 2c + 1: a pattern over the body in the decal's colour.
const std::array<std::pair<const char*, Color>, 8> kDecals{{
    {"checker", Color::rgb(255, 205, 50)},
    {"taxi_sign", Color::rgb(255, 215, 60)},
    {"taxi_sign", Color::rgb(255, 150, 40)},
    {"gradient", Color::rgb(255, 140, 30)},
    {"checker", Color::rgb(245, 245, 240)},
    {"metal", Color::rgb(220, 225, 230)},
    {"taxi_sign", Color::rgb(240, 240, 240)},
    {"wood", Color::rgb(255, 255, 255)},
}};
// Roof signs, children 0 to 3 of every display car.
struct SignStyle {
    const char* name;
    Color color;
    const char* texture;
};
const std::array<SignStyle, 4> kSigns{{
    {"TAXI", Color::rgb(255, 220, 80), "taxi_sign"},
    {"HAT", Color::rgb(250, 250, 250), "taxi_sign"},
    {"STRIP", Color::rgb(230, 50, 50), ""},
    {"BOARD", Color::rgb(60, 130, 230), "taxi_sign"},
}};

// The parent may be null, as it is for the floor and the turntable. Position and scale are local,
// so under a parent they are relative to it.
GameObject* shape(Runtime& rt, GameObject* parent, const std::string& name, MeshShape s, Vec3 pos,
                  Vec3 scale, MaterialPtr mat) {
    GameObject* o = rt.create(name, parent);
    o->local_position = pos;
    o->local_scale = scale;
    o->add<MeshRenderer>(make_shape(s), std::move(mat));
    return o;
}

// Children 0 to 3 are the roof signs (the customiser switches them by index), then the
// body with the car's own paint material, its trim and the four wheels whose rims share one
// wheel material.
GameObject* display_car(Runtime& rt, int index, const MaterialPtr& body,
                        const MaterialPtr& wheels) {
    GameObject* car = rt.create("Car" + std::to_string(index));
    car->local_rotation = Quat::euler(0, 215, 0);
    car->add<Turntable>();
    const VehicleModel::Shape& shape = VehicleModel::taxi(index);
    // The signs must be made before the car is dressed, because body and trim created first would
    // take child indices 0 to 3.
    for (std::size_t i = 0; i < kSigns.size(); ++i) {
        const SignStyle& s = kSigns[i];
        GameObject* sign = rt.create(std::string("Sign ") + s.name, car);
        sign->local_position = VehicleModel::roof_mount(shape);
        sign->add<MeshRenderer>(VehicleModel::roof_board(static_cast<int>(i)),
                                make_material(std::string("Sign ") + s.name, s.color, s.texture));
        // Sign 0 starts visible and the other three hidden; they share one roof mount and would
        // overlap if shown together.
        sign->set_active(i == 0);
    }
    // The body material belongs to this car, but the wheel material is the same pointer for all
    // four cars, so a change to it shows on each of them.
    VehicleModel::dress(rt, car, shape, 0, body, wheels, {});
    // No car is given a position of its own, so they stand on the same spot and just the first
    // starts active.
    car->set_active(index == 0);
    return car;
}

// Needs the menu and the customiser from the first step. Besides the scenery it fills the
// customiser's lists in table order, and the garage buttons later pass those same table indices
// back.
void build_world(Runtime& rt, MenuScene& s) {
    GameObject* cam = rt.create("Main Camera");
    auto* camera = cam->add<Camera>();
    camera->background = Color::rgb(36, 44, 66);
    camera->field_of_view = 45;
    cam->set_position({0, 3.0f, -10.5f});
    cam->look_at({0, 0.9f, 0});
    GameObject* sun = rt.create("Directional Light");
    sun->local_rotation = Quat::euler(50, -35, 0);
    auto* light = sun->add<Light>();
    light->intensity = 1.1f;
    light->fog_density = 0;
    shape(rt, nullptr, "Floor", MeshShape::Box, {0, -0.05f, 0}, {40, 0.1f, 40},
          make_material("Floor", Color::rgb(90, 95, 110), "concrete"));
    shape(rt, nullptr, "Turntable", MeshShape::Cylinder, {0, 0.01f, 0}, {8, 0.02f, 8},
          make_material("Turntable", Color::rgb(50, 52, 60), "metal"));

    carcustems& g = *s.garage;
    // Made before the cars, since each display_car call below takes this material for its wheels.
    g.wheelsTexture = make_material("Wheels", Color::rgb(170, 170, 176), kRims[0].second);
    // Rims are stored as texture names rather than materials, because there is one wheel material
    // whose texture can be swapped.
    for (const auto& [label, texture] : kRims) g._wheelstextures.push_back(texture);
    for (const auto& [name, color] : kPaints)
        g.colorsMaterial.push_back(make_material(name, color));
    for (std::size_t i = 0; i < kDecals.size(); ++i)
        g.DecalTextures.push_back(
            make_material("Decal" + std::to_string(i), kDecals[i].second, kDecals[i].first));
    for (std::size_t i = 0; i < kCars.size(); ++i) {
        auto body = make_material(std::string(kCars[i].name) + " Paint", kCars[i].paint);
        // The list and the display car hold the same material, so repainting carMaterials[i]
        // recolours car i without touching its mesh.
        g.carMaterials.push_back(body);
        GameObject* car = display_car(rt, static_cast<int>(i), body, g.wheelsTexture);
        g.Cars.push_back(car);
        // Both controllers get the cars in the same order, so an index chosen in one means the
        // same car in the other.
        s.menu->Cars.push_back(car);
    }
    // The defaults are entry 0 of each table. The wheel default matches the material made above;
    // the colour default equals the Sedan's authored paint but not that of the other three cars.
    g.defaultTexture = kRims[0].second;
    g.defaultColor = kPaints[0].second;

    GameObject* music = rt.create("BGSound");
    auto* source = music->add<AudioSource>();
    source->clip = "music";
    source->loop = true;
    source->play_on_awake = true;
    s.menu->bgsound = music;
}

// Returns the full-screen shade, not the card in its middle. Callers show or hide the shade, which
// takes the card with it, and put their content in child(0); the card therefore has to stay the
// shade's first child.
GameObject* card(Runtime& rt, GameObject* parent, const std::string& name, Vec2 size,
                 const std::string& title) {
    GameObject* shade = ui::panel(rt, parent, name, Place::fill(), kShade, 0);
    GameObject* c =
        ui::panel(rt, shade, "Card", Place::anchored(0.5f, 0.5f, size.x, size.y), kNavyCard, 22);
    ui::text(rt, c, "Title", Place::anchored(0.5f, 1, size.x - 40, 60, 0, -45), title, 38, kYellow)
        ->bold = true;
    return shade;
}

// Needs the canvas, the controllers and the menu's links. It must run before build_garage, which
// copies coin_collect, and before build_mode_and_levels, which searches mainpanel for its link
// buttons.
void build_main_panel(Runtime& rt, MenuScene& s) {
    mainmenu* m = s.menu;
    const Links& links = m->links;
    GameObject* root = s.canvas;

    // Cash bar.
    GameObject* bar =
        ui::panel(rt, root, "scorbar", Place::anchored(1, 1, 300, 64, -170, -48), kNavy, 30);
    ui::image(rt, bar, "Coin", Place::anchored(0, 0.5f, 44, 44, 36, 0), kYellow, "coin");
    // This one text is later handed to the customiser too, so both controllers write the balance
    // to the same place.
    m->coin_collect = ui::text(rt, bar, "coin_collect", Place::anchored(0.5f, 0.5f, 150, 50, -5, 0),
                               "0", 32, kWhite);
    m->coin_collect->bold = true;
    icon_button(
        rt, bar, "FreeCash", Place::anchored(1, 0.5f, 52, 52, -34, 0), "video", "DoubleReward",
        [m] { m->DoubleReward(); }, kGreen);
    // The bar hangs from the canvas and not from the main panel, so hiding that panel leaves the
    // cash in view.
    m->scorbar = bar;

    // Main panel.
    GameObject* main = ui::group(rt, root, "mainpanel");
    auto* title = ui::text(rt, main, "Title", Place::anchored(0, 1, 560, 120, 320, -90), "FARELINE",
                           92, kYellow);
    title->bold = true;
    ui::text(rt, main, "Tagline", Place::anchored(0, 1, 560, 40, 320, -160), "CITY TAXI STORIES",
             28, kWhite);
    const float x = -200;
    button(
        rt, main, "PlayButton", Place::anchored(1, 0.5f, 320, 96, x, 150), "PLAY", "play",
        [m] { m->play(); }, kGreen);
    button(rt, main, "GarageButton", Place::anchored(1, 0.5f, 320, 72, x, 45), "GARAGE", "garage",
           [m] { m->garage(); });
    button(rt, main, "SettingsButton", Place::anchored(1, 0.5f, 320, 72, x, -45), "SETTINGS",
           "settting", [m] { m->settting(); });
    // Unlike its neighbours this button bypasses the menu and loads the scene itself. The callback
    // holds the runtime by reference, so the runtime has to outlive the button.
    button(rt, main, "ShowroomButton", Place::anchored(1, 0.5f, 320, 72, x, -135), "SHOWROOM",
           "showroom", [&rt] { rt.scenes().load(kShowroomScene); });
    button(
        rt, main, "ExitButton", Place::anchored(1, 0.5f, 320, 72, x, -225), "EXIT", "exit",
        [m] { m->exit(); }, kRed);

    // Height shared by the bottom row, whose buttons are 180 apart: 110, 290, 470, and 650 for
    // PROMOS, which is added further down once its panel exists.
    const float y = 60;
    button(
        rt, main, "RateButton", Place::anchored(0, 0, 170, 56, 110, y), "RATE US", "RateUs",
        [m] { m->RateUs(); }, kBlue);
    button(
        rt, main, "PrivacyButton", Place::anchored(0, 0, 170, 56, 290, y), "PRIVACY", "privacy",
        [m] { m->privacy(); }, kBlue);
    button(
        rt, main, "MoreButton", Place::anchored(0, 0, 170, 56, 470, y), "MORE GAMES", "more",
        [m] { m->more(); }, kBlue);
    button(
        rt, main, "Promo1", Place::anchored(0, 0.5f, 220, 64, 130, 20),
        links.menu_promotion(0).title, "promo1", [m] { m->promo1(); }, kCard);
    button(
        rt, main, "Promo2", Place::anchored(0, 0.5f, 220, 64, 130, -60),
        links.menu_promotion(1).title, "promo2", [m] { m->promo2(); }, kCard);
    ui::text(rt, main, "PromoTitle", Place::anchored(0, 0.5f, 220, 36, 130, 80), "TRY OUR GAMES",
             22, kWhite);
    m->mainpanel = main;

    // Promotion panel (its own behaviour; opened and closed by the scene's buttons).
    CrossPromotion* promo = s.promotion;
    GameObject* panel = card(rt, root, "PromotionPanel", {760, 520}, "MORE FROM US");
    panel->set_active(false);
    GameObject* c = panel->child(0);
    // Pairs each handler name with its method. The position also selects the title from
    // links.promotions, so reordering one without the other would put a title on the wrong game.
    std::array<std::pair<const char*, void (CrossPromotion::*)()>, 5> games{{
        {"game1", &CrossPromotion::game1},
        {"game2", &CrossPromotion::game2},
        {"game3", &CrossPromotion::game3},
        {"game4", &CrossPromotion::game4},
        {"game5", &CrossPromotion::game5},
    }};
    // Rows step down by 66 from -120, so the fifth sits at -120 - 264 = -384 and still fits the
    // 520-high card.
    for (std::size_t i = 0; i < games.size(); ++i) {
        const auto handler = games[i].first;
        const auto fn = games[i].second;
        button(
            rt, c, std::string("Game") + std::to_string(i + 1),
            Place::anchored(0.5f, 1, 520, 60, 0, -120 - 66.0f * static_cast<float>(i)),
            links.promotions[i].title, handler, [promo, fn] { (promo->*fn)(); }, kCard);
    }
    // The captured panel is the shade, so closing removes the darkened background together with
    // the card.
    icon_button(
        rt, c, "Close", Place::anchored(1, 1, 48, 48, -34, -34), "close", "PromotionPanel.hide",
        [panel] { panel->set_active(false); }, kRed);
    button(
        rt, main, "PromotionButton", Place::anchored(0, 0, 170, 56, 650, y), "PROMOS",
        "PromotionPanel.show", [panel] { panel->set_active(true); }, kBlue);

    // Settings.
    GameObject* set = card(rt, root, "settingPanel", {720, 520}, "SETTINGS");
    set->set_active(false);
    GameObject* sc = set->child(0);
    ui::text(rt, sc, "MusicLabel", Place::anchored(0.5f, 1, 300, 40, -150, -130), "MUSIC", 28,
             kWhite);
    // The two music buttons share one place and are shown in turn. The caption tells the present
    // state while the handler does the opposite: pressing "MUSIC: OFF" calls musicon.
    Button* off = button(
        rt, sc, "MusicOff", Place::anchored(0.5f, 1, 220, 64, 130, -130), "MUSIC: OFF", "musicon",
        [m] { m->musicon(); }, kGrey);
    Button* on = button(
        rt, sc, "MusicOn", Place::anchored(0.5f, 1, 220, 64, 130, -130), "MUSIC: ON", "musicoff",
        [m] { m->musicoff(); }, kGreen);
    // Starts on the music-on state, matching the source that plays on awake.
    off->object().set_active(false);
    // Index 0 is the button shown while music is off, index 1 the one shown while it is on.
    m->music = {off->game_object(), on->game_object()};
    ui::text(rt, sc, "ControlLabel", Place::anchored(0.5f, 1, 400, 40, 0, -220), "CONTROLS", 28,
             kWhite);
    // A ring marks the scheme in use; it follows the buttons.
    GameObject* marker = ui::image(rt, sc, "ControlMarker",
                                   Place::anchored(0.5f, 1, 150, 150, 0, -320), kGreen, "ring");
    // The ring is 150 across and the buttons it surrounds are 110, so as a press target it could
    // take presses meant for them.
    marker->get<Image>()->raycast_target = false;
    auto* ring = marker->add<ControlMarker>();
    // The row order is the scheme index used by the ring. Handler names follow the menu's methods
    // rather than the captions: the TILT button calls Touch, and BUTTONS calls leftright.
    const struct {
        const char* name;
        const char* sprite;
        const char* handler;
        void (mainmenu::*fn)();
        const char* label;
        float dx;
    } schemes[] = {{"Steering", "steering_wheel", "Steering", &mainmenu::Steering, "WHEEL", -180},
                   {"Buttons", "arrow_right", "leftright", &mainmenu::leftright, "BUTTONS", 0},
                   {"Tilt", "tilt", "Touch", &mainmenu::Touch, "TILT", 180}};
    for (int i = 0; i < 3; ++i) {
        const auto& c = schemes[i];
        Button* b = icon_button(rt, sc, c.name, Place::anchored(0.5f, 1, 110, 110, c.dx, -320),
                                c.sprite, c.handler, [m, fn = c.fn] { (m->*fn)(); });
        // Pushed in loop order, so index i here and move(i) below mean the same scheme: TILT is
        // index 2 and its x is 180.
        ring->x_by_scheme.push_back(c.dx);
        // A second listener on the same button, so one press both sets the scheme in the menu and
        // moves the ring.
        b->add_listener("ControlMarker.move(" + std::to_string(i) + ")",
                        [ring, i] { ring->move(i); });
        ui::text(rt, sc, c.label, Place::anchored(0.5f, 1, 160, 30, c.dx, -405), c.label, 20,
                 kWhite);
    }
    button(rt, sc, "Back", Place::anchored(0.5f, 0, 220, 60, 0, 45), "BACK", "settinback",
           [m] { m->settinback(); });
    auto* no_ads = sc->add<PrefManager>();
    button(
        rt, sc, "RemoveAds", Place::anchored(1, 0, 190, 52, -120, 45), "REMOVE ADS", "RemoveAds",
        [no_ads] { no_ads->RemoveAds(); }, kBlue);
    // Ours, beside the schemes: which hand the driving screen is laid out for. Its component
    // sits on the canvas, so the stored hand is in effect before the panel is ever opened.
    auto* hand = s.canvas->add<HandedSetting>();
    // The component is handed its button here because it sits on the canvas, away from the
    // settings card that holds the button.
    hand->toggle_button = button(
        rt, sc, "LeftHanded", Place::anchored(0, 0, 190, 52, 120, 45), "HAND: RIGHT",
        HandedSetting::kHandler, [hand] { hand->toggle(); }, kGrey);
    m->settingPanel = set;

    // Exit.
    GameObject* ex = card(rt, root, "exittPanel", {560, 300}, "LEAVING SO SOON?");
    ex->set_active(false);
    GameObject* ec = ex->child(0);
    ui::text(rt, ec, "Question", Place::anchored(0.5f, 0.55f, 480, 50), "Do you want to quit?", 28,
             kWhite);
    button(
        rt, ec, "Yes", Place::anchored(0.5f, 0, 180, 64, -110, 60), "YES", "yes", [m] { m->yes(); },
        kRed);
    button(
        rt, ec, "No", Place::anchored(0.5f, 0, 180, 64, 110, 60), "NO", "no", [m] { m->no(); },
        kGreen);
    m->exittPanel = ex;
}

// One customisation panel: a row of choices, a default button where the category has one,
// and a close button.
struct CustomPanel {
    // The panel is what gets shown and hidden. The items group inside it holds just the choices,
    // which lets CustomiserChoices sit there apart from the title, default and close buttons.
    GameObject* panel;
    GameObject* items;
};
// Every category panel gets the same place and starts hidden, so two shown at once would cover
// each other.
CustomPanel custom_panel(Runtime& rt, GameObject* parent, const std::string& name,
                         const std::string& title) {
    GameObject* p =
        ui::panel(rt, parent, name, Place::anchored(1, 1, 420, 300, -230, -250), kNavy, 20);
    p->set_active(false);
    ui::text(rt, p, "Title", Place::anchored(0.5f, 1, 300, 50, -30, -36), title, 30, kYellow)
        ->bold = true;
    GameObject* items = ui::group(rt, p, "Items", Place::fill());
    return {p, items};
}

// Wires the garage screen for two controllers at once, the menu m for choosing a car and the
// customiser g for its parts. Shared objects are assigned to both, often under different member
// names, so replacing one here means updating both pointers. The cars and coin_collect must
// already exist.
void build_garage(Runtime& rt, MenuScene& s) {
    mainmenu* m = s.menu;
    carcustems* g = s.garage;
    GameObject* gp = ui::group(rt, s.canvas, "garagepanel");
    gp->set_active(false);
    m->garagepanel = g->garagepanel = gp;

    ui::text(rt, gp, "Title", Place::anchored(0, 1, 300, 60, 200, -50), "GARAGE", 44, kYellow)
        ->bold = true;
    icon_button(rt, gp, "Back", Place::anchored(0, 1, 64, 64, 56, -50), "home", "garageback",
                [m] { m->garageback(); });
    m->LEFT = icon_button(rt, gp, "LEFT", Place::anchored(0, 0.5f, 90, 90, 90, 40), "arrow_left",
                          "previousCar", [m] { m->previousCar(); })
                  ->game_object();
    m->RIGHT = icon_button(rt, gp, "RIGHT", Place::anchored(1, 0.5f, 90, 90, -90, 40),
                           "arrow_right", "nextCar", [m] { m->nextCar(); })
                   ->game_object();

    GameObject* price =
        ui::panel(rt, gp, "Price", Place::anchored(0.5f, 0, 260, 64, 0, 160), kNavy, 30);
    ui::image(rt, price, "Coin", Place::anchored(0, 0.5f, 40, 40, 34, 0), kYellow, "coin");
    Text* t1 =
        ui::text(rt, price, "Text1", Place::anchored(0.5f, 0.5f, 160, 50, 10, 0), "0", 32, kWhite);
    t1->bold = true;
    // One price text serves both controllers, so it shows whichever wrote to it last.
    m->Text1 = g->Text1 = t1;
    // Copies the pointer set by build_main_panel; run earlier, this would leave the customiser
    // with null.
    g->coin_collect = m->coin_collect;

    // The chooser's own purchase and select; as authored, the first car is not owned yet.
    m->purchaseBtn = button(
                         rt, gp, "purchaseBtn", Place::anchored(1, 0, 240, 72, -160, 60), "BUY",
                         "purchaseCar", [m] { m->purchaseCar(); }, kGreen)
                         ->game_object();
    // Takes the same place as the purchase button, so the two are meant to be shown in turn; the
    // purchase button starts visible.
    m->selectBtn = button(
                       rt, gp, "selectBtn", Place::anchored(1, 0, 240, 72, -160, 60), "SELECT",
                       "selectCar", [m] { m->selectCar(); }, kGreen)
                       ->game_object();
    m->selectBtn->set_active(false);
    // The customiser has handlers of these names too: these are the chooser's.
    for (GameObject* b : {m->purchaseBtn, m->selectBtn})
        b->get<Button>()->on_click[0].target = m->game_object();

    // The customiser's purchase and select, in holders the chooser hides when it browses
    // and the category buttons bring back.
    GameObject* specbuy = ui::group(rt, gp, "specbuy");
    GameObject* specficstart = ui::group(rt, gp, "specficstart");
    m->specbuy = specbuy;
    m->specficstart = specficstart;
    // Two switches decide whether this button is seen: its own active flag, reached through g, and
    // that of its holder, reached through m. The "carcustems." prefix keeps its handler name apart
    // from the chooser's purchaseCar.
    g->purchaseBtn = button(
                         rt, specbuy, "purchaseBtn", Place::anchored(1, 0, 240, 72, -160, 150),
                         "BUY PART", "carcustems.purchaseCar", [g] { g->purchaseCar(); }, kGreen)
                         ->game_object();
    // Placed exactly where the chooser's purchase and select buttons are, which is why its holder
    // has to be hidden while those are in use.
    g->selectBtn = button(
                       rt, specficstart, "selectBtn", Place::anchored(1, 0, 240, 72, -160, 60),
                       "DRIVE", "carcustems.selectCar", [g] { g->selectCar(); }, kGreen)
                       ->game_object();

    // Category buttons and their panels: colour, wheels, decals, signs.
    CustomPanel colour = custom_panel(rt, gp, "colorpanel", "PAINT");
    CustomPanel rims = custom_panel(rt, gp, "rimpanel", "WHEELS");
    CustomPanel decal = custom_panel(rt, gp, "decalpanel", "DECALS");
    CustomPanel sign = custom_panel(rt, gp, "signpanel", "ROOF SIGN");
    m->colorpanel = g->colrpanle = colour.panel;
    m->rimpanel = g->rimpampanel = rims.panel;
    m->decalpanel = g->decalpanel = decal.panel;
    m->signpanel = g->signpanl = sign.panel;
    // The order colour, wheels, decals, signs is repeated in the category table and in the panels
    // array below; keep the three alike.
    m->specifpanels = g->specifpanels = {colour.panel, rims.panel, decal.panel, sign.panel};

    // Opening a category is a method of the menu while closing it is one of the customiser, hence
    // the two kinds of member pointer.
    struct Category {
        const char* label;
        const char* handler;
        void (mainmenu::*open)();
        void (carcustems::*close)();
        const char* close_name;
    };
    const std::array<Category, 4> cats{{
        {"PAINT", "colour", &mainmenu::colour, &carcustems::colurclose, "carcustems.colurclose"},
        {"WHEELS", "rims", &mainmenu::rims, &carcustems::rimclose, "carcustems.rimclose"},
        {"DECALS", "decals", &mainmenu::decals, &carcustems::decalclose, "carcustems.decalclose"},
        {"SIGNS", "signs", &mainmenu::signs, &carcustems::signclose, "carcustems.signclose"},
    }};
    // Runs parallel to cats: the button made from cats[i] belongs with the close button placed on
    // panels[i].
    const std::array<GameObject*, 4> panels{colour.panel, rims.panel, decal.panel, sign.panel};
    for (std::size_t i = 0; i < cats.size(); ++i) {
        const Category& c = cats[i];
        // Buttons are 172 apart, so their x offsets are 110, 282, 454 and 626. The member pointer
        // is copied into the callback because cats is gone once this function returns.
        Button* b = button(
            rt, gp, std::string("Customize ") + c.label,
            Place::anchored(0, 0, 160, 60, 110 + 172.0f * static_cast<float>(i), 60), c.label,
            c.handler, [m, fn = c.open] { (m->*fn)(); }, kBlue);
        b->add_listener("specficstart.show", [specficstart] { specficstart->set_active(true); });
        b->add_listener("specbuy.show", [specbuy] { specbuy->set_active(true); });
        // The category buttons start disabled; the list handed to the menu on the next line lets
        // it reach them.
        b->interactable = false;
        m->Customizebuttons.push_back(b);
        // Closing takes several listeners: the menu's closecoloer, the customiser's own close for
        // this category, then the hiding of both holders. Dropping one would leave a controller or
        // a holder in the opened state.
        Button* close = icon_button(
            rt, panels[i], "Close", Place::anchored(1, 1, 48, 48, -34, -34), "close",
            "closecoloer(3)", [m] { m->closecoloer(3); }, kRed);
        close->add_listener(c.close_name, [g, fn = c.close] { (g->*fn)(); });
        close->add_listener("specficstart.hide",
                            [specficstart] { specficstart->set_active(false); });
        close->add_listener("specbuy.hide", [specbuy] { specbuy->set_active(false); });
    }

    // Each choice shows its part, price and owned mark (see CustomiserChoices).
    auto item = [&](GameObject* items, std::size_t i, std::size_t n, const std::string& label,
                    const std::string& handler, std::function<void()> fn,
                    PartChooserItem::Kind kind) {
        // Splits the 380 units between the panel's 20-unit margins into n equal cells. Five paints
        // give cells of 76 and buttons 68 wide, centred at 58, 134, 210, 286 and 362.
        const float w = 380.0f / static_cast<float>(n);
        Button* b =
            button(rt, items, label,
                   Place::anchored(0, 0.5f, w - 8, 124, 20 + w * (static_cast<float>(i) + 0.5f), 4),
                   "", handler, std::move(fn), kCard);
        // The first choice in a group creates the component and later ones reuse it, so each panel
        // ends up with one CustomiserChoices that knows its whole row.
        auto* choices = items->get<CustomiserChoices>();
        if (!choices) (choices = items->add<CustomiserChoices>())->garage = g;
        // The index stored here must equal the one the button's callback passes to the customiser,
        // or the price and owned mark would belong to another part.
        choices->add(PartChooserItem::build(rt, *b, kind), kind, static_cast<std::int32_t>(i),
                     label);
        return b;
    };
    for (std::size_t i = 0; i < kPaints.size(); ++i) {
        // Copied into an int of its own so that the callback keeps this round's value after the
        // loop moves on.
        int x = static_cast<int>(i);
        item(
            colour.items, i, kPaints.size(), kPaints[i].first,
            "ChooseColor(" + std::to_string(x) + ")", [g, x] { g->ChooseColor(x); },
            PartChooserItem::Kind::Paint);
    }
    for (std::size_t i = 0; i < kRims.size(); ++i) {
        int x = static_cast<int>(i);
        item(
            rims.items, i, kRims.size(), kRims[i].first, "ChooseWheels(" + std::to_string(x) + ")",
            [g, x] { g->ChooseWheels(x); }, PartChooserItem::Kind::Rim);
    }
    // There are two choices because kDecals holds two per car. By that layout car 2 with STYLE B
    // means entry 2 * 2 + 1 = 5, the metal pattern.
    for (int x = 0; x < 2; ++x) {
        item(
            decal.items, static_cast<std::size_t>(x), 2, x == 0 ? "STYLE A" : "STYLE B",
            "ChooseDecal(" + std::to_string(x) + ")", [g, x] { g->ChooseDecal(x); },
            PartChooserItem::Kind::Decal);
    }
    // The index is also the sign's child index on every display car, so x = 0 is TAXI.
    for (std::size_t i = 0; i < kSigns.size(); ++i) {
        int x = static_cast<int>(i);
        item(
            sign.items, i, kSigns.size(), kSigns[i].name, "ChooseSigns(" + std::to_string(x) + ")",
            [g, x] { g->ChooseSigns(x); }, PartChooserItem::Kind::Board);
    }
    // Shared by the paint, wheel and sign panels; decals have no default button.
    const Place def = Place::anchored(0.5f, 0, 200, 52, 0, 40);
    button(rt, colour.panel, "Default", def, "DEFAULT", "SetDefaultColor",
           [g] { g->SetDefaultColor(); });
    button(rt, rims.panel, "Default", def, "DEFAULT", "SetDefaultRim", [g] { g->SetDefaultRim(); });
    button(rt, sign.panel, "Default", def, "DEFAULT", "SetDefaultSign",
           [g] { g->SetDefaultSign(); });

    HandlingBars::build(rt, gp, nullptr)->follow(m);

    // The customiser's not-enough-cash notice sits over the garage.
    GameObject* warn = card(rt, gp, "PartWarning", {560, 300}, "NOT ENOUGH CASH");
    warn->set_active(false);
    ui::text(rt, warn->child(0), "Text", Place::anchored(0.5f, 0.55f, 480, 60),
             "Drive more fares or watch a video for 1000.", 24, kWhite)
        ->best_fit = true;
    // The prefixed handler name tells this from the chooser's closePurchaseWarning, which closes a
    // different notice.
    button(rt, warn->child(0), "Ok", Place::anchored(0.5f, 0, 180, 60, -110, 50), "OK",
           "carcustems.closePurchaseWarning", [g] { g->closePurchaseWarning(); });
    button(
        rt, warn->child(0), "Video", Place::anchored(0.5f, 0, 180, 60, 110, 50), "+1000",
        "DoubleReward", [m] { m->DoubleReward(); }, kGreen);
    // The customiser gets the shade, so hiding purchaseWarning also clears the darkened background
    // over the garage.
    g->purchaseWarning = warn;
}

// Comes last of the panel builders, because it also adds listeners to buttons that
// build_main_panel has made and reaches them through m->mainpanel.
void build_mode_and_levels(Runtime& rt, MenuScene& s) {
    mainmenu* m = s.menu;
    GameObject* root = s.canvas;

    // The chooser's not-enough-cash notice replaces the garage until it is closed.
    GameObject* warn = card(rt, root, "purchaseWarning", {560, 300}, "NOT ENOUGH CASH");
    warn->set_active(false);
    ui::text(rt, warn->child(0), "Text", Place::anchored(0.5f, 0.55f, 480, 60),
             "This taxi costs more than you have.", 24, kWhite);
    // The customiser has a closePurchaseWarning as well, so the listener's target is set to the
    // menu explicitly, as is done for the chooser's purchase and select.
    button(rt, warn->child(0), "Ok", Place::anchored(0.5f, 0, 200, 60, 0, 50), "OK",
           "closePurchaseWarning", [m] { m->closePurchaseWarning(); })
        ->on_click[0]
        .target = m->game_object();
    m->purchaseWarning = warn;

    // Mode.
    GameObject* mode = ui::group(rt, root, "modepanel");
    mode->set_active(false);
    ui::text(rt, mode, "Title", Place::anchored(0.5f, 1, 600, 70, 0, -70), "SELECT MODE", 48,
             kYellow)
        ->bold = true;
    Button* story = button(rt, mode, "StoryMode", Place::anchored(0.5f, 0.5f, 360, 260, -200, 0),
                           "STORY MODE", "MODESTART", [m] { m->MODESTART(); });
    story->object().get<Image>()->corner_radius = 24;
    button(
        rt, mode, "CityMode", Place::anchored(0.5f, 0.5f, 360, 260, 200, 0), "CITY MODE",
        "citymode", [m] { m->citymode(); }, kGrey);
    ui::text(rt, mode, "Levels", Place::anchored(0.5f, 0.5f, 300, 40, -200, -90), "10 LEVELS", 22,
             kInk);
    ui::text(rt, mode, "Soon", Place::anchored(0.5f, 0.5f, 300, 40, 200, -90), "COMING SOON", 22,
             kWhite);
    button(rt, mode, "Back", Place::anchored(0, 0, 200, 60, 130, 60), "BACK", "MODEBACK",
           [m] { m->MODEBACK(); });
    icon_button(rt, mode, "Home", Place::anchored(0, 1, 64, 64, 56, -50), "home", "back",
                [m] { m->back(); });
    m->modepanel = mode;

    // Levels: ten buttons; levels 2 to 10 start behind their locks.
    GameObject* lp = ui::panel(rt, root, "levelPanel", Place::fill(), kShade, 0);
    lp->set_active(false);
    ui::text(rt, lp, "Title", Place::anchored(0.5f, 1, 600, 70, 0, -70), "SELECT LEVEL", 48,
             kYellow)
        ->bold = true;
    for (int n = mainmenu::kFirstLevel; n <= mainmenu::kLastLevel; ++n) {
        // Five levels to a row. Level 7 gives column 1 and row 1, so it sits at x = -340 + 170 =
        // -170 and y = 80 - 180 = -100.
        int col = (n - 1) % 5, row = (n - 1) / 5;
        Place p = Place::anchored(0.5f, 0.5f, 150, 150, -340.0f + 170.0f * static_cast<float>(col),
                                  80.0f - 180.0f * static_cast<float>(row));
        Button* b = button(rt, lp, "Level " + std::to_string(n), p, std::to_string(n),
                           "selectLevel(" + std::to_string(n) + ")", [m, n] { m->selectLevel(n); });
        // With the first level being 1, level n is stored at index n - 1, including those still
        // hidden behind a lock.
        m->levels.push_back(b->game_object());
        // The first level gets no lock, so locks is one shorter than levels and its index 0 stands
        // for level 2.
        if (n == mainmenu::kFirstLevel) continue;
        b->object().set_active(false);
        // The lock uses the same place as the hidden level button, so unlocking is a matter of
        // hiding one and showing the other.
        GameObject* lock = ui::panel(rt, lp, "Lock " + std::to_string(n), p, kGrey, 14);
        ui::image(rt, lock, "Icon", Place::anchored(0.5f, 0.55f, 70, 70), Color::rgb(60, 60, 66),
                  "lock");
        ui::text(rt, lock, "Number", Place::anchored(0.5f, 0, 140, 36, 0, 24), std::to_string(n),
                 26, Color::rgb(60, 60, 66));
        m->locks.push_back(lock);
    }
    button(rt, lp, "Back", Place::anchored(0, 0, 200, 60, 130, 60), "BACK", "levelback",
           [m] { m->levelback(); });
    m->levelPanel = lp;

    // Loading.
    GameObject* loading =
        ui::panel(rt, root, "loadingpanel", Place::fill(), Color::rgb(20, 24, 36), 0);
    loading->set_active(false);
    ui::image(rt, loading, "Car", Place::anchored(0.5f, 0.6f, 140, 140), kYellow, "car");
    ui::text(rt, loading, "Text", Place::anchored(0.5f, 0.4f, 600, 60), "LOADING...", 40, kWhite)
        ->bold = true;
    ui::text(rt, loading, "Tip", Place::anchored(0.5f, 0.28f, 900, 40),
             "Tip: follow the arrow to your passenger, then take them home.", 24,
             Color::rgb(200, 200, 210));
    m->loadingpanel = loading;

    // Notes for presses that otherwise show nothing; on top of every panel, never in the way.
    auto* messages = rt.create("PressMessages")->add<PressMessage>();
    GameObject* note = ui::panel(rt, root, "PressNote", Place::anchored(0.5f, 0, 620, 64, 0, 112),
                                 Color::rgb(0, 0, 0, 200), 30);
    note->get<Image>()->raycast_target = false;
    messages->note = note->add<Text>("", 28);
    messages->note->color = kWhite;
    // Just the note is hidden. The PressMessage component lives on its own object, so it stays
    // active and can show the note again.
    note->set_active(false);
    auto bind = [messages](Button* b, const std::string& text) {
        // The text is captured by value, as callers pass temporaries that are gone long before a
        // press.
        b->add_listener("PressMessage.show(" + text + ")",
                        [messages, text] { messages->show(text); });
    };
    for (std::size_t i = 0; i < m->locks.size(); ++i) {
        // Lock i covers level i + 2, which opens once level i + 1 is finished.
        Button* b = m->locks[i]->add<Button>();
        // For i = 0 the lock covers level 2 and the note reads "Finish level 1 to unlock".
        bind(b, "Finish level " + std::to_string(i + 1) + " to unlock");
    }
    // The button is looked up by its handler name. If that string changes where the button is
    // made, the lookup yields null and the note is left out without an error.
    if (Button* city = ui::find_button(mode, "citymode")) bind(city, "City Mode is coming soon");
    const std::string unopened = "The link could not be opened";
    // These three go through link_unopened rather than show, since a press normally opens a link
    // and the note is meant for when that does not happen.
    for (const char* h : {"RateUs", "more", "privacy"})
        if (Button* b = ui::find_button(m->mainpanel, h))
            b->add_listener("PressMessage.link_unopened(" + unopened + ")",
                            [messages, unopened] { messages->link_unopened(unopened); });
}

}  // namespace

// Queues the steps that make the scene. Each callback holds its own share of the MenuScene, which
// keeps the struct alive for as long as a step may still need it, even after this function has
// returned.
void build_mainmenu_scene(SceneBuild& b) {
    Runtime& rt = b.runtime;
    auto s = std::make_shared<MenuScene>();
    // The controllers come first so that the menu's first frame (which resets the car on
    // show) runs before the customiser's.
    b.step([&rt, s] {
        make_save_manager(rt);
        make_ads_manager(rt);
        s->menu = rt.create("MainMenu")->add<mainmenu>();
        // Must be set before the main panel is built, because the promotion titles are read from
        // it there.
        s->menu->links = Links::build(rt.log());
        s->garage = rt.create("Garage")->add<carcustems>();
        s->promotion = rt.create("CrossPromotion")->add<CrossPromotion>();
    });
    b.step([&rt, s] { build_world(rt, *s); }, 2);
    b.step([&rt, s] {
        // Made before the panel builders run, since they hang their roots from s->canvas.
        s->canvas = ui::canvas(rt, "Canvas");
        fit_canvas(s->canvas);
        // The cash bar's video button and the garage's "+1000" are this offer.
        place_reward_offer(s->canvas, std::string(ShowRewardedAd::kRwrd1000));
        build_main_panel(rt, *s);
    });
    b.step([&rt, s] { build_garage(rt, *s); }, 2);
    b.step([&rt, s] {
        // The lines after this one need its results: modepanel and levelPanel are null until it
        // returns.
        build_mode_and_levels(rt, *s);
        // The customiser's select leads on to the mode panel, like the chooser's.
        s->garage->levelPanell = s->menu->modepanel;
        // Comes after every panel builder, so the menu's button and panel pointers are filled in
        // by the time analytics is bound.
        bind_menu_analytics(rt, *s->menu);
        // The four full-screen panels each get the banner; the loading panel, the settings and the
        // notices are left without one.
        for (GameObject* panel :
             {s->menu->mainpanel, s->menu->garagepanel, s->menu->modepanel, s->menu->levelPanel})
            place_banner(panel, kPanelBanner);
    });
}

}  // namespace fl
