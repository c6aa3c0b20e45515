/*
 * Builds the showroom: a garage with four taxis on one pivot, an orbiting camera, and the controls
 * wired to VehicleSelection and ShowroomAds. build_showroom_scene() splits the work into steps
 * that share one Scene, and their order matters because later steps read what earlier ones stored:
 * first the managers and VehicleSelection, then the world, then the camera and the controls.
 * Tables drive the loops, and their positions double as indexes into the catalogue and the
 * showroom's lists. The buttons carry handler names, by which ShowroomAutoplay finds and presses
 * them.
 */
#include "scenes/showroom_scene.hpp"
#include "scenes/ad_placement.hpp"

#include <array>
#include <memory>
#include <string>

#include "ads/ads_manager_simple.hpp"
#include "camera/my_camera.hpp"
#include "engine/box_collider.hpp"
#include "engine/camera.hpp"
#include "engine/drag_area.hpp"
#include "engine/handle.hpp"
#include "engine/light.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"
#include "garage/float_text.hpp"
#include "garage/vehicle_selection.hpp"
#include "platform/ads/ad_units.hpp"
#include "scenes/activate_on_start.hpp"
#include "scenes/camera_drag_area.hpp"
#include "scenes/handling_bars.hpp"
#include "scenes/part_chooser_item.hpp"
#include "scenes/per_frame.hpp"
#include "scenes/save_manager_object.hpp"
#include "scenes/showroom_ads.hpp"
#include "scenes/showroom_shop.hpp"
#include "scenes/ui_builder.hpp"
#include "scenes/vehicle_model.hpp"
#include "state/catalogue.hpp"
#include "state/pref_keys.hpp"

namespace fl {

namespace {

using namespace ui::style;

// The taxis stand on one pivot, the camera's target, so the orbit stays on whichever is on
// show. Their wheels touch the floor this far below it.
constexpr float kPivotHeight = 0.8f;
constexpr int kTaxiLayer = 8;

struct TaxiStyle {
    const char* name;
};
// The position is the taxi's index everywhere: in the catalogue's cars, in vs.vehicles and for
// VehicleModel::taxi(). The name only goes into the object's name; the title on screen comes from
// the catalogue. A fifth entry would also need a fifth roof board list in taxi().
const std::array<TaxiStyle, 4> kTaxis{{{"Cab"}, {"Runner"}, {"Express"}, {"Owl"}}};

struct BoardStyle {
    Color color;
};
// The position is the roof board's index, passed to VehicleModel::roof_board() as well; the colour
// tints the shared "taxi_sign" texture.
const std::array<BoardStyle, 4> kBoards{{
    {Color::rgb(255, 230, 80)},
    {Color::rgb(240, 240, 240)},
    {Color::rgb(60, 200, 90)},
    {Color::rgb(230, 60, 60)},
}};

// Makes a visible object without a collider; a null parent puts it at the top of the scene.
// solid() below is for what needs a collider too.
GameObject* shape(Runtime& rt, GameObject* parent, const std::string& name, MeshShape s, Vec3 pos,
                  Vec3 scale, MaterialPtr mat) {
    GameObject* o = rt.create(name, parent);
    o->local_position = pos;
    o->local_scale = scale;
    o->add<MeshRenderer>(make_shape(s), std::move(mat));
    return o;
}

GameObject* solid(Runtime& rt, const std::string& name, MeshShape s, Vec3 pos, Vec3 scale,
                  MaterialPtr mat) {
    GameObject* o = shape(rt, nullptr, name, s, pos, scale, std::move(mat));
    o->add<BoxCollider>();
    return o;
}

// Children 0 to 3 are the roof boards, then the body, its trim and the wheels.
GameObject* taxi(Runtime& rt, GameObject* pivot, std::size_t index, const TaxiStyle& style,
                 const MaterialPtr& body, const MaterialPtr& rims, VehicleSelection& vs) {
    GameObject* car = rt.create(std::string("Taxi ") + style.name, pivot);
    car->tag = "Player";
    car->layer = kTaxiLayer;
    const VehicleModel::Shape& shape = VehicleModel::taxi(static_cast<int>(index));
    // Cancels the pivot's height: 0.8 for the pivot and -0.8 here put the wheels at height 0, the
    // top of the floor slab.
    const float ground = -kPivotHeight;
    std::vector<GameObject*> boards;
    for (std::size_t i = 0; i < kBoards.size(); ++i) {
        GameObject* o = rt.create("RoofBoard" + std::to_string(i), car);
        o->local_position = VehicleModel::roof_mount(shape) + Vec3{0, ground, 0};
        o->add<MeshRenderer>(VehicleModel::roof_board(static_cast<int>(i)),
                             make_material("RoofBoard", kBoards[i].color, "taxi_sign"));
        // Just the first board starts visible, so a taxi never begins with four signs stacked on
        // one mount.
        o->set_active(i == 0);
        boards.push_back(o);
    }
    // Each taxi has a list of its own in VehicleSelection, so index must be 0 to 3.
    std::vector<GameObject*>* lists[] = {&vs.roofBoardsCar1, &vs.roofBoardsCar2, &vs.roofBoardsCar3,
                                         &vs.roofBoardsCar4};
    *lists[index] = boards;

    const VehicleModel::Parts parts = VehicleModel::dress(rt, car, shape, ground, body, rims, {});
    // Appended without an index, so the taxis must be built in table order for vehicleBody to line
    // up with vs.vehicles.
    vs.vehicleBody.push_back(parts.body->get<MeshRenderer>());
    auto* box = car->add<BoxCollider>();
    // The box covers the whole taxi, from the ground to the roof. With a roof at 1.5 its centre is
    // at -0.8 + 0.75 = -0.05; with a front at 2 and a rear at -1.8 it is 3.8 long and centred at
    // 0.1.
    const float height = shape.roof;
    box->size = {shape.width, height, shape.front - shape.rear};
    box->center = {0, ground + height * 0.5f, (shape.front + shape.rear) * 0.5f};
    // Every taxi starts hidden, and nothing in the build shows one: that is left to
    // VehicleSelection, which gets them through vs.vehicles.
    car->set_active(false);
    return car;
}

// What the build steps hand on. The first step sets vs and catalogue, build_world() the pivot,
// build_camera() the camera, and build_ui() the ads and the canvas; reading a field before its
// step has run gives null.
struct Scene {
    VehicleSelection* vs = nullptr;
    ShowroomAds* ads = nullptr;
    std::shared_ptr<CarData> catalogue;
    GameObject* canvas = nullptr;
    GameObject* pivot = nullptr;
    MyCamera* camera = nullptr;
};

void build_world(Runtime& rt, Scene& s) {
    GameObject* sun = rt.create("Directional Light");
    sun->local_rotation = Quat::euler(55, -30, 0);
    auto* light = sun->add<Light>();
    light->intensity = 1.05f;
    light->ambient = Color::rgb(120, 122, 135);
    light->fog_density = 0;

    auto concrete = make_material("Floor", Color::rgb(120, 122, 128), "concrete");
    solid(rt, "Floor", MeshShape::Box, {0, -0.05f, 0}, {30, 0.1f, 30}, concrete);
    shape(rt, nullptr, "Turntable", MeshShape::Cylinder, {0, 0.02f, 0}, {8, 0.02f, 8},
          make_material("Turntable", Color::rgb(55, 57, 66), "metal"));
    auto brick = make_material("Wall", Color::rgb(170, 150, 135), "brick");
    // Each wall is turned first and then pushed 14 out along its turned axis, replacing the
    // position given to solid(). Side 2 turns 180 degrees, so {0, 3.5, 14} lands at {0, 3.5, -14}.
    for (int side = 0; side < 4; ++side) {
        const float a = static_cast<float>(side) * 90.0f;
        GameObject* w = solid(rt, "Wall", MeshShape::Box, {0, 3.5f, 0}, {30, 7, 0.4f}, brick);
        w->local_rotation = Quat::euler(0, a, 0);
        w->local_position = w->local_rotation * Vec3{0, 3.5f, 14};
    }
    // The roller doors and the shelves that make it a garage.
    auto door = make_material("RollerDoor", Color::rgb(150, 155, 165), "metal");
    // The back wall is 0.4 thick around z = 14, so its inner face is at 13.8; a door 0.1 thick
    // centred at 13.75 sits flush against it.
    for (float x : {-6.0f, 6.0f})
        shape(rt, nullptr, "RollerDoor", MeshShape::Box, {x, 2.2f, 13.75f}, {5, 4.4f, 0.1f}, door);
    auto stripe = make_material("Stripe", Color::rgb(255, 193, 37));
    // Half its thickness above the floor, so its top lies at 0.01 and does not share a plane with
    // the floor.
    shape(rt, nullptr, "Stripe", MeshShape::Box, {0, 0.005f, -5.5f}, {12, 0.01f, 0.25f}, stripe);
    auto cabinet = make_material("Cabinet", Color::rgb(200, 50, 45), "metal");
    for (float x : {-10.0f, -8.6f, 8.6f, 10.0f})
        shape(rt, nullptr, "Cabinet", MeshShape::Box, {x, 0.9f, -13.3f}, {1.3f, 1.8f, 0.8f},
              cabinet);
    auto tyres = make_material("TyreStack", Color::rgb(30, 30, 32));
    for (int i = 0; i < 3; ++i)
        shape(rt, nullptr, "TyreStack", MeshShape::Cylinder,
              {-12.5f, 0.2f + 0.42f * static_cast<float>(i), 6}, {1.1f, 0.2f, 1.1f}, tyres);
    // Unlit, so the lamps look bright whatever the directional light does.
    auto lamp = make_material("CeilingLamp", Color::rgb(255, 250, 235));
    lamp->shader = "Unlit";
    for (float z : {-6.0f, 0.0f, 6.0f})
        shape(rt, nullptr, "CeilingLamp", MeshShape::Box, {0, 6.8f, z}, {8, 0.1f, 0.4f}, lamp);

    // Columns between the camera's orbit and the taxi: the camera fades the one in its way.
    for (int i = 0; i < 4; ++i) {
        // Goes round the four corners: i = 0 gives (-4.4, -4.4), 1 gives (4.4, -4.4), 2 gives
        // (-4.4, 4.4) and 3 gives (4.4, 4.4). The centres are about 6.2 from the middle, inside
        // the camera's nearest distance of 8.5.
        const float x = i % 2 == 0 ? -4.4f : 4.4f, z = i < 2 ? -4.4f : 4.4f;
        // One material per column: with a shared one, fading a single column would fade all four.
        auto m = make_material("Column", Color::rgb(205, 200, 190), "concrete");
        m->set_float(MyCamera::kFadeProperty, 1);
        GameObject* c = solid(rt, "Column", MeshShape::Box, {x, 3.5f, z}, {1.4f, 7, 1.4f}, m);
        c->tag = MyCamera::kObstacleTag;
    }

    VehicleSelection& vs = *s.vs;
    s.pivot = rt.create("TaxiPivot");
    s.pivot->local_position = {0, kPivotHeight, 0};
    s.pivot->local_rotation = Quat::euler(0, 215, 0);  // the nose towards the camera
    // The body and rim materials and the taxi are appended in the same pass, so index i means the
    // same taxi in carMats, wheelsMats and vehicles. Separate materials let one taxi be repainted
    // without touching the others.
    for (std::size_t i = 0; i < kTaxis.size(); ++i) {
        Color paint = kYellow;
        // The paint starts from the catalogue's chosen colour. A taxi missing from the catalogue,
        // or a colorId that is negative or past the end of its colours, keeps yellow.
        if (i < s.catalogue->cars.size()) {
            const Car& c = s.catalogue->cars[i];
            if (c.colorId >= 0 && static_cast<std::size_t>(c.colorId) < c.colors.size())
                paint = c.colors[static_cast<std::size_t>(c.colorId)].color;
        }
        auto body = make_material("Paint " + std::to_string(i), paint);
        auto rims = make_material("Rims " + std::to_string(i), Color::rgb(200, 200, 205));
        vs.carMats.push_back(body);
        vs.wheelsMats.push_back(rims);
        vs.vehicles.push_back(taxi(rt, s.pivot, i, kTaxis[i], body, rims, vs));
    }
}

// Needs the pivot from build_world(), as both the orbit's target and the starting position come
// from it.
void build_camera(Runtime& rt, Scene& s) {
    GameObject* cam = rt.create("Main Camera");
    auto* camera = cam->add<Camera>();
    camera->background = Color::rgb(28, 30, 36);
    camera->field_of_view = 50;
    auto* orbit = s.camera = cam->add<MyCamera>();
    CamRotation& r = orbit->Rotation;
    r.targetObject = s.pivot;
    r.DistanceMinMax = {8.5f, 12};
    r.YLimit = {2, 35};
    // A drifting camera passes a column in about a second: look for it more often.
    orbit->RaysCaster.refreshrate = 0.25f;
    // A press lasts one frame and some frames have no physics step: taps are read per frame.
    orbit->RaysCaster.Frame = everyFrameOptions::EveryFrame;
    // Placed on the orbit it eases onto, a little to the side of the first column.
    const float yaw = 25, pitch = 14, distance = 8.5f;
    const Quat q = Quat::euler(pitch, yaw, 0);
    cam->set_rotation(q);
    // Steps back from the pivot along the view direction. At 14 degrees of pitch and a distance of
    // 8.5 that is about 8.2 away level and 2.1 up, before the target offset. The distance is the
    // near end of DistanceMinMax and the pitch lies inside YLimit, so the start agrees with the
    // orbit's own limits.
    cam->set_position(s.pivot->position() - (q * Vec3::forward() * distance + r.targetOffset));
}

// A buy button with the price beside its label; the price text is the one the showroom
// writes, so it shows and hides with the button.
Button* buy_button(Runtime& rt, GameObject* parent, const std::string& name, const Place& p,
                   const std::string& label, const std::string& handler, std::function<void()> fn,
                   Text*& price) {
    // Made with an empty label, because the label, coin and price are separate children: the label
    // takes the left half, the coin sits at 0.55 and the price starts at 0.6.
    Button* b = button(rt, parent, name, p, "", handler, std::move(fn), kGreen);
    ui::text(rt, b->game_object(), "Label", Place{{0, 0}, {0.5f, 1}, {0, 0}, {0, 0}}, label, 24,
             kWhite)
        ->bold = true;
    // The coin takes no raycasts, so a press on it still reaches the button beneath.
    ui::image(rt, b->game_object(), "Coin", Place::anchored(0.55f, 0.5f, 30, 30), kYellow, "coin")
        ->get<Image>()
        ->raycast_target = false;
    // price refers to the caller's pointer, here a field of VehicleSelection, so assigning it
    // connects the text to the showroom.
    price = ui::text(rt, b->game_object(), "Price", Place{{0.6f, 0}, {1, 1}, {0, 0}, {0, 0}}, "0",
                     26, kWhite, TextAnchor::MiddleLeft);
    price->bold = true;
    return b;
}

// The part kinds as the customisation panel shows them.
struct KindUi {
    const char* title;
    const char* open;  // handler of the category button
    const char* preview;
    const char* purchase;
    const char* cancel;
    void (VehicleSelection::*preview_fn)(std::int32_t);
    void (VehicleSelection::*purchase_fn)();
    void (VehicleSelection::*cancel_fn)();
    Button* VehicleSelection::*purchase_button;
    Text* VehicleSelection::*price_text;
    int first;  // the first position offered
};
// The order is shared with part_count(), kBuyNames, kItemNames and PartChooserItem::Kind, and with
// the arrays handed to ShowroomShop; moving a row means changing all of them.
const std::array<KindUi, 4> kKinds{{
    {"PAINT", "paint", "UpdateVehicleColor", "PurchaseColor", "CancelColorPurchase",
     &VehicleSelection::UpdateVehicleColor, &VehicleSelection::PurchaseColor,
     &VehicleSelection::CancelColorPurchase, &VehicleSelection::colorPurchaseButton,
     &VehicleSelection::colorPrice, 0},
    {"RIMS", "rims", "UpdateWheels", "PurchaseRim", "CancelWheelsPurchase",
     &VehicleSelection::UpdateWheels, &VehicleSelection::PurchaseRim,
     &VehicleSelection::CancelWheelsPurchase, &VehicleSelection::rimPurchaseButton,
     &VehicleSelection::rimPriceText, 0},
    // Decal 0 is "no decal": a paint choice is what takes a decal off.
    {"DECALS", "decals", "UpdateDecal", "PurchaseDecal", "CancelDecalPurchase",
     &VehicleSelection::UpdateDecal, &VehicleSelection::PurchaseDecal,
     &VehicleSelection::CancelDecalPurchase, &VehicleSelection::decalPurchaseButton,
     &VehicleSelection::decalPriceText, 1},
    {"SIGNS", "signs", "UpdateBoard", "PurchaseBoard", "CancelBoardPurchase",
     &VehicleSelection::UpdateBoard, &VehicleSelection::PurchaseBoard,
     &VehicleSelection::CancelBoardPurchase, &VehicleSelection::boardPurchaseButton,
     &VehicleSelection::boardPriceText, 0},
}};
const std::array<const char*, 4> kBuyNames{"BuyColourButton", "BuyRimButton", "BuyDecalButton",
                                           "BuySignButton"};
const std::array<const char*, 4> kItemNames{"Colour", "Rim", "Decal", "Sign"};

// Takes a position in kKinds, so 2 is decals and anything above is signs. showroom_shop.cpp has
// the same switch, and the two must agree.
std::size_t part_count(const Car& c, std::size_t kind) {
    switch (kind) {
        case 0:
            return c.colors.size();
        case 1:
            return c.rims.size();
        case 2:
            return c.decals.size();
        default:
            return c.roofBoards.size();
    }
}

// The secondary ad manager, first in the scene; a copy from an earlier visit keeps its place.
void make_simple_ads_manager(Runtime& rt) {
    auto* m = rt.create("AdsManager_Simple")->add<AdsManager_Simple>();
    m->adType = AdType::LiveAds;
    m->adPriority = AdPriority::Primary;
    m->netInterstitalId = std::string(AdUnits::kLiveInterstitial);
    m->netBannerId = std::string(AdUnits::kLiveBanner);
    m->netBannerMediumId = std::string(AdUnits::kLiveMediumRectangle);
    m->netRewardedId = std::string(AdUnits::kLiveRewarded);
    m->OpenAdUnitID = std::string(AdUnits::kLiveAppOpen);
}

// Needs vs, the catalogue and the camera set, and at least one car in the catalogue. Controls are
// added from back to front: the drag area first, so buttons above it get their presses, and the
// leave blocker after them.
void build_ui(Runtime& rt, Scene& s) {
    VehicleSelection* vs = s.vs;
    ShowroomAds* ads = s.ads = rt.create("ShowroomAds")->add<ShowroomAds>();
    ads->showroom = vs;
    GameObject* root = s.canvas = ui::canvas(rt, "Canvas");

    // Behind every control: a press here turns the camera.
    GameObject* drag = ui::image(rt, root, "DragArea", Place::fill(), Color::rgb(0, 0, 0, 0));
    drag->add<CameraDragArea>()->camera = s.camera;

    ui::text(rt, root, "Title", Place::anchored(0.5f, 1, 500, 60, 0, -46), "SHOWROOM", 44, kYellow)
        ->bold = true;
    Text* name =
        ui::text(rt, root, "TaxiName", Place::anchored(0.5f, 1, 500, 40, 0, -94), "", 28, kWhite);
    // Both ways out go through ShowroomAds rather than loading a scene here, so that previews are
    // taken back and an interstitial can be shown first.
    icon_button(rt, root, "BackButton", Place::anchored(0, 1, 64, 64, 56, -50), "home", "back",
                [ads] { ads->back(); });

    GameObject* bar =
        ui::panel(rt, root, "Balance", Place::anchored(1, 1, 260, 64, -150, -48), kNavy, 30);
    ui::image(rt, bar, "Coin", Place::anchored(0, 0.5f, 44, 44, 36, 0), kYellow, "coin");
    // Stored in VehicleSelection, which owns the balance; the "0" is just the text to start with.
    vs->currentCoinsText = ui::text(rt, bar, "currentCoins",
                                    Place::anchored(0.5f, 0.5f, 150, 50, 10, 0), "0", 32, kWhite);
    vs->currentCoinsText->bold = true;

    // Under the balance it pays into.
    Button* free = button(
        rt, root, "FreeCoinsButton", Place::anchored(1, 1, 260, 60, -150, -118), "", "FreeCoins",
        [ads] { ads->FreeCoins(); }, kBlue);
    ui::text(rt, free->game_object(), "Label", Place{{0.03f, 0}, {0.56f, 1}, {0, 0}, {0, 0}},
             "FREE COINS", 20, kWhite)
        ->bold = true;
    ui::image(rt, free->game_object(), "Coin", Place::anchored(0.62f, 0.5f, 26, 26), kYellow,
              "coin")
        ->get<Image>()
        ->raycast_target = false;
    // Built from the constant in ShowroomAds, so the amount on the button follows any change to
    // it.
    ui::text(rt, free->game_object(), "Amount", Place{{0.68f, 0}, {1, 1}, {0, 0}, {0, 0}},
             "+" + float_text(ShowroomAds::kFreeCoins), 22, kYellow, TextAnchor::MiddleLeft)
        ->bold = true;
    ads->note = ui::text(rt, root, "FreeCoinsNote", Place::anchored(1, 1, 300, 30, -150, -166),
                         "NO AD READY YET, TRY AGAIN SOON", 16, kWhite);
    ads->note->game_object()->set_active(false);

    // ShowroomAutoplay looks for the exact handler names given here and below, such as
    // "PreviousVehicle" and "PurchaseVehicle"; renaming one stops the bot.
    vs->previousButton =
        icon_button(rt, root, "PreviousButton", Place::anchored(0, 0.5f, 90, 90, 90, 40),
                    "arrow_left", "PreviousVehicle", [vs] { vs->PreviousVehicle(); });
    vs->nextButton = icon_button(rt, root, "NextButton", Place::anchored(1, 0.5f, 90, 90, -90, 40),
                                 "arrow_right", "NextVehicle", [vs] { vs->NextVehicle(); });

    vs->purchaseButton = buy_button(
        rt, root, "BuyTaxiButton", Place::anchored(0.5f, 0, 320, 84, 0, 64), "BUY",
        "PurchaseVehicle", [vs] { vs->PurchaseVehicle(); }, vs->vehiclePriceText);
    vs->playButton = button(
        rt, root, "ShowroomPlay", Place::anchored(1, 0, 260, 84, -160, 64), "PLAY", "play",
        [ads] { ads->play(); }, kGreen);

    // The shop: four categories, each opening its chooser; a chooser's close takes back
    // what it previews.
    GameObject* panel = vs->customizationPanel = ui::group(rt, root, "customizationPanel");
    GameObject* row = ui::group(rt, panel, "Categories");
    // The choosers are laid out once, from the first car's part counts, and reused for every taxi.
    // ShowroomShop::update() skips a position that the taxi on show does not have.
    const Car& first = s.catalogue->cars.front();
    std::array<GameObject*, 4> choosers{};
    std::array<std::vector<GameObject*>, 4> choices;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        const KindUi& kind = kKinds[k];
        GameObject* chooser = ui::panel(rt, panel, std::string(kind.title) + " Chooser",
                                        Place::anchored(0, 0, 500, 250, 270, 200), kNavy, 20);
        // Choosers start closed with the category row visible; from then on the buttons below swap
        // the two, so one hides as the other shows.
        chooser->set_active(false);
        choosers[k] = chooser;
        ui::text(rt, chooser, "Title", Place::anchored(0, 1, 300, 44, 170, -32), kind.title, 30,
                 kYellow)
            ->bold = true;
        // The number of buttons, which must be at least 1. With 5 decals and first at 1, n is 4
        // and w is 115: the buttons are 105 wide, centred at 77.5, 192.5, 307.5 and 422.5, and
        // offer decals 1 to 4.
        const std::size_t n = part_count(first, k) - static_cast<std::size_t>(kind.first);
        const float w = 460.0f / static_cast<float>(n);
        for (std::size_t j = 0; j < n; ++j) {
            const int pos = kind.first + static_cast<int>(j);
            const std::string handler = std::string(kind.preview) + "(" + std::to_string(pos) + ")";
            // The method pointer and the position are captured by value, since the loop's own
            // variables are gone by the time the button is pressed.
            Button* b = button(
                rt, chooser, kItemNames[k] + std::to_string(pos),
                Place::anchored(0, 0.5f, w - 10, 124, 20 + w * (static_cast<float>(j) + 0.5f), 4),
                "", handler, [vs, fn = kind.preview_fn, pos] { (vs->*fn)(pos); }, kCard);
            PartChooserItem::build(rt, *b, static_cast<PartChooserItem::Kind>(k));
            // Kept in position order: entry j is the button for part first + j, which is how
            // ShowroomShop works out what to show on it.
            choices[k].push_back(b->game_object());
        }
        Button* buy = buy_button(
            rt, chooser, kBuyNames[k], Place::anchored(0.5f, 0, 240, 56, -40, 36), "BUY",
            kind.purchase, [vs, fn = kind.purchase_fn] { (vs->*fn)(); }, vs->*kind.price_text);
        // Hidden at first and handed to VehicleSelection, whose purchaseButton field for this kind
        // gives it control over when it shows.
        buy->object().set_active(false);
        vs->*kind.purchase_button = buy;
        Button* close = icon_button(
            rt, chooser, "Close", Place::anchored(1, 1, 48, 48, -32, -32), "close", kind.cancel,
            [vs, fn = kind.cancel_fn] { (vs->*fn)(); }, kRed);
        // A second listener beside the cancel handler: that one takes the preview back, and this
        // one swaps the chooser for the category row.
        close->add_listener("close chooser", [chooser, row] {
            chooser->set_active(false);
            row->set_active(true);
        });
        // Category buttons are 160 wide and 172 apart, leaving gaps of 12: their centres are at
        // 110, 282, 454 and 626.
        button(
            rt, row, std::string(kind.title) + "Button",
            Place::anchored(0, 0, 160, 60, 110 + 172.0f * static_cast<float>(k), 64), kind.title,
            kind.open,
            [chooser, row] {
                chooser->set_active(true);
                row->set_active(false);
            },
            kBlue);
    }

    // Last, so it lies over every control while the way out waits for its ad.
    ads->blocker = ui::image(rt, root, "LeaveBlocker", Place::fill(), Color::rgb(0, 0, 0, 0));
    ads->blocker->set_active(false);
    HandlingBars::build(rt, root, nullptr)->follow(vs);

    // Labels follow the taxi on show: its parts' names, prices and what it owns.
    auto* shop = rt.create("ShowroomLabels")->add<ShowroomShop>();
    shop->showroom = vs;
    shop->taxi_name = name;
    shop->categories = row;
    shop->choosers = choosers;
    shop->choices = choices;
    // Decals start at 1, so the labels need the same offset as the buttons, or each would describe
    // the part before its own.
    for (std::size_t k = 0; k < kKinds.size(); ++k) shop->first[k] = kKinds[k].first;
}

}  // namespace

void build_showroom_scene(SceneBuild& b) {
    Runtime& rt = b.runtime;
    // Shared and captured by value, so the Scene lives as long as any step still holds it, even
    // after this function has returned.
    auto s = std::make_shared<Scene>();
    b.step([&rt, s] {
        // The save manager loads on its first frame; the showroom wakes after it, so even
        // its enable step reads the loaded catalogue.
        make_save_manager(rt);
        make_ads_manager(rt);
        make_simple_ads_manager(rt);
        GameObject* o = rt.create("VehicleSelection");
        // Switched off before the component is added, so VehicleSelection does not wake until
        // ActivateOnStart turns the object on, with its catalogue and coins already set.
        o->set_active(false);
        s->vs = o->add<VehicleSelection>();
        // The build and VehicleSelection point at the same catalogue object, not at copies.
        s->catalogue = s->vs->carData = Catalogue::shared();
        s->vs->currentCoins = kShowroomStartCoins;
        rt.create("ShowroomStart")->add<ActivateOnStart>()->targets.push_back(o);
    });
    b.step([&rt, s] { build_world(rt, *s); }, 2);
    b.step([&rt, s] {
        build_camera(rt, *s);
        build_ui(rt, *s);
    });
}

}  // namespace fl
