/*
 * Builds one taxi as a tree of objects whose child order is a contract: slots 0 to 12 come first
 * and the body starts at kBodyChild, so a child added or dropped among them shifts the numbers
 * after it. Two helpers make the doors and passengers; build adds boards, meter, lamps, body,
 * driving, coin effects and sounds. Heights are given from the road, and kGround turns them into
 * the car's own frame. One paint object serves doors, body and CarSetup, and one list of boards
 * goes to both CarSetup and Player. The taxi comes back inactive, so the caller has to switch it
 * on.
 */
#include "scenes/city_taxi.hpp"

#include <string>

#include "engine/animation.hpp"
#include "engine/animator.hpp"
#include "engine/audio_source.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/runtime.hpp"
#include "level/brake_lights.hpp"
#include "level/car_setup.hpp"
#include "level/door_sound.hpp"
#include "level/player.hpp"
#include "level/taxi_coin.hpp"
#include "level/taxi_wheels.hpp"
#include "scenes/city_figure.hpp"
#include "scenes/city_props.hpp"
#include "scenes/vehicle_model.hpp"
#include "vehicle/handling_table.hpp"
#include "vehicle/vehicle_controller.hpp"

namespace fl {

namespace {

// Degrees about the vertical axis, with 0 flush with the body. RearDoor swings to this angle,
// DropDoor stands at it and RearDoorOpen starts from it.
constexpr float kDoorYaw = 75;
// The car's origin is its centre of mass; the wheels touch the road this far below it.
constexpr float kGround = -0.55f;

ClipPtr clip(const std::string& name, bool loop = false) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->loop = loop;
    return c;
}

// A rear door on the kerb side, flush with the body; the group is the hinge, the panel hangs
// behind it.
GameObject* door(Runtime& rt, GameObject* taxi, const VehicleModel::Shape& shape,
                 const std::string& name, MaterialPtr paint, float yaw) {
    const VehicleModel::Door d = VehicleModel::rear_door(shape);
    // Yaw turns this group and not the panel, whose centre sits d.behind further back, so the door
    // swings about its hinge instead of spinning about its own middle.
    GameObject* hinge =
        CityProps::group(rt, taxi, name, d.hinge + Vec3{0, kGround, 0}, Quat::euler(0, yaw, 0));
    CityProps::prop(rt, hinge, "Panel", MeshShape::Box, {0, 0, -d.behind}, d.size,
                    std::move(paint));
    return hinge;
}

GameObject* passenger(Runtime& rt, GameObject* taxi, const std::string& name, MaterialPtr dress,
                      bool female, bool seated) {
    // The seated figure sits at -0.55 - 0.2 = -0.75 and faces as the car does; the standing one is
    // 2.3 to the side at road level, turned 90 degrees.
    GameObject* f = CityFigure::build(
        rt, taxi, name, seated ? Vec3{0.4f, kGround - 0.2f, -0.5f} : Vec3{2.3f, kGround, -0.4f},
        seated ? 0.0f : 90.0f, std::move(dress), female);
    if (seated) {
        // Hips on the back seat, so the head stays under the lowest roof.
        f->local_scale = {0.85f, 0.85f, 0.85f};
        CityFigure::sit(f);
    } else {
        // Steps away from the car to the pavement.
        auto* anim = f->add<Animation>();
        // Starts where the figure was built, so it does not jump, and covers 1.7 units in 2.5
        // seconds. The erase that follows relies on the shrinking track being the second one in
        // enter_clip.
        auto leave =
            CityFigure::enter_clip("leave", {2.3f, kGround, -0.4f}, {4.0f, kGround, -0.4f}, 2.5f);
        leave->tracks.erase(leave->tracks.begin() + 1);  // no shrinking: they stay on the kerb
        anim->add_clip(leave);
        anim->play_automatically = true;
    }
    f->set_active(false);
    return f;
}

}  // namespace

GameObject* CityTaxi::build(Runtime& rt, int car_number, const std::vector<MaterialPtr>& female,
                            const std::vector<MaterialPtr>& male) {
    GameObject* taxi = rt.create("Taxi" + std::to_string(car_number));
    const VehicleModel::Shape& shape = VehicleModel::taxi(car_number);
    taxi->tag = "Player";
    auto paint =
        make_material("taxi_paint_" + std::to_string(car_number), Color::rgb(250, 200, 30));
    auto rim = make_material("taxi_rim_" + std::to_string(car_number), Color::rgb(200, 200, 205),
                             "rim_steel");
    auto lamp = CityProps::material("lamp_amber", Color::rgb(255, 170, 20));
    lamp->shader = "Unlit";

    // 0-3: roof boards, lit.
    std::vector<GameObject*> boards;
    static const Color kBoard[] = {Color::rgb(255, 230, 80), Color::rgb(240, 240, 240),
                                   Color::rgb(60, 200, 90), Color::rgb(230, 60, 60)};
    // The index picks the board's name, colour, model and place in the list, so all four must keep
    // the same order.
    for (int i = 0; i < 4; ++i) {
        auto m = CityProps::material("roof_board_" + std::to_string(i), kBoard[i], "taxi_sign");
        GameObject* b = CityProps::group(rt, taxi, "RoofBoard" + std::to_string(i),
                                         VehicleModel::roof_mount(shape) + Vec3{0, kGround, 0});
        b->add<MeshRenderer>(VehicleModel::roof_board(i), m);
        b->set_active(false);
        boards.push_back(b);
    }

    // 4: the rear door, swinging open as a passenger is collected.
    {
        GameObject* d = door(rt, taxi, shape, "RearDoor", paint, 0);
        auto* a = d->add<Animator>();
        auto enter = clip("Enter");
        // The empty path means the hinge itself, which turns from 0 to 75 degrees in 1.2 seconds.
        enter->track("", AnimProperty::Rotation, {{0, {0, 0, 0}}, {1.2f, {0, kDoorYaw, 0}}});
        a->add_state("Enter", enter);
    }
    // 5: seated woman.
    passenger(rt, taxi, "SeatedFemale", female.empty() ? nullptr : female[1 % female.size()], true,
              true);
    // 6: the meter, running once a fare is aboard.
    {
        GameObject* m = CityProps::group(rt, taxi, "Meter", {0, kGround + 1.1f, 0.6f});
        CityProps::prop(rt, m, "Box", MeshShape::Box, {0, 0, 0}, {0.3f, 0.12f, 0.12f},
                        CityProps::material("meter", Color::rgb(30, 30, 30)));
        CityProps::prop(rt, m, "Light", MeshShape::Box, {0, 0.09f, 0}, {0.2f, 0.05f, 0.05f},
                        CityProps::material("meter_red", Color::rgb(255, 40, 40)));
        auto* a = m->add<Animator>();
        auto run = clip("Run", true);
        // Light is the child made above. It goes off at 0.5 and on again at 1.0, matching the
        // first key so that the loop joins. The animator starts disabled and has to be enabled for
        // the meter to run.
        run->track("Light", AnimProperty::Active,
                   {{0, {1, 0, 0}}, {0.5f, {0, 0, 0}}, {1.0f, {1, 0, 0}}});
        a->add_state("Run", run);
        a->entry_state = "Run";
        a->set_enabled(false);
    }
    // 7: the door standing open at the drop-off.
    {
        GameObject* d = door(rt, taxi, shape, "DropDoor", paint, kDoorYaw);
        d->add<AudioSource>()->clip = "door";
        d->add<DoorSound>();
        d->set_active(false);
    }
    // 8: woman at the drop-off; 9: seated man; 10: man at the drop-off.
    passenger(rt, taxi, "StandingFemale", female.empty() ? nullptr : female[0], true, false);
    // With an empty list the dress is null but the call is still made, so later slots keep their
    // numbers. Both men take entry 0; the seated woman takes 1 % size, which is entry 1 of two but
    // entry 0 of one.
    passenger(rt, taxi, "SeatedMale", male.empty() ? nullptr : male[0], false, true);
    passenger(rt, taxi, "StandingMale", male.empty() ? nullptr : male[0], false, false);
    // 11: hazard lights while the passenger gets in.
    {
        GameObject* h = CityProps::group(rt, taxi, "Hazards", {0, kGround, 0});
        for (Vec3 at : VehicleModel::indicators(shape))
            CityProps::prop(rt, h, "Lamp", MeshShape::Box, at, {0.1f, 0.1f, 0.06f}, lamp);
        auto* a = h->add<Animator>();
        auto blink = clip("Blink", true);
        // Scaling the group also draws the lamps to its origin on the road under the car: at 0.01
        // a lamp 2 units out ends up 0.02 from it, so they all but vanish.
        blink->track("", AnimProperty::Scale,
                     {{0, {1, 1, 1}}, {0.4f, {0.01f, 0.01f, 0.01f}}, {0.8f, {1, 1, 1}}});
        a->add_state("Blink", blink);
        a->entry_state = "Blink";
        a->set_enabled(false);
    }
    // 12: the door held open for the passenger, then shut behind them.
    {
        GameObject* d = door(rt, taxi, shape, "RearDoorOpen", paint, kDoorYaw);
        auto* a = d->add<Animator>();
        auto shut = clip("Shut");
        // The second key holds the door at 75 degrees until 2.6 seconds; without it the door would
        // creep shut from the start. The sound's delay of 3.3 falls just before the end at 3.4, so
        // change them together.
        shut->track("", AnimProperty::Rotation,
                    {{0, {0, kDoorYaw, 0}}, {2.6f, {0, kDoorYaw, 0}}, {3.4f, {0, 0, 0}}});
        a->add_state("Shut", shut);
        a->entry_state = "Shut";
        d->add<AudioSource>()->clip = "door";
        d->add<DoorSound>()->delay = 3.3f;  // as the swing above closes
        d->set_active(false);
    }

    // 13+: the car itself. What only moves the look (wheels, brake lamps) runs only where
    // there is something to see.
    const VehicleModel::Parts parts =
        VehicleModel::dress(rt, taxi, shape, kGround, paint, rim, {.brake_lamps = !rt.headless()});
    if (!rt.headless()) {
        taxi->add<TaxiWheels>()->wheels = parts.wheels;
        taxi->add<BrakeLights>()->lamps = parts.brake;
    }

    // car_number must be zero or more, as the cast would turn -1 into a huge index.
    VehicleController::make_taxi(
        *taxi, HandlingTable::shared().tuning(static_cast<std::size_t>(car_number)));

    auto* setup = taxi->add<CarSetup>();
    setup->carNumber = car_number;
    setup->thisCarMat = paint;
    setup->thisCarRim = rim;
    setup->thisCarTexture = "taxi_paint";
    setup->thisCarBoards = boards;

    taxi->add<Player>()->carBoards = boards;

    auto* coins = taxi->add<TaxiCoin>();
    // Added after the body, as the sounds are, so the numbered slots stay put.
    GameObject* sparkle = CityProps::group(rt, taxi, "CoinSparkle", {0, kGround + 2.2f, 0});
    for (int i = 0; i < 6; ++i) {
        // Sparks stand 60 degrees apart on a circle of radius 0.8: spark 1 is at x 0.4, z 0.69.
        const float a = i * 60.0f * kDeg2Rad;
        CityProps::prop(rt, sparkle, "Spark", MeshShape::Sphere,
                        {std::cos(a) * 0.8f, 0, std::sin(a) * 0.8f}, {0.18f, 0.18f, 0.18f},
                        CityProps::material("spark", Color::rgb(255, 220, 60)));
    }
    sparkle->set_active(false);
    coins->Particles = sparkle;
    auto* engine = CityProps::group(rt, taxi, "EngineSound")->add<AudioSource>();
    engine->clip = "engine";
    engine->loop = true;
    engine->play_on_awake = true;
    engine->volume = 0.5f;
    auto* sound = CityProps::group(rt, taxi, "CoinSound")->add<AudioSource>();
    sound->clip = "coin";
    coins->collectsound = sound;

    taxi->set_active(false);
    return taxi;
}

}  // namespace fl
