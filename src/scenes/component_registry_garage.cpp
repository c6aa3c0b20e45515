// The menu's and the showroom's components in scene files.
#include "ads/pref_manager.hpp"
#include "camera/my_camera.hpp"
#include "engine/button.hpp"
#include "engine/drag_area.hpp"
#include "engine/image.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/text.hpp"
#include "frontend/cross_promotion.hpp"
#include "frontend/mainmenu.hpp"
#include "garage/carcustems.hpp"
#include "garage/vehicle_selection.hpp"
#include "scenes/activate_on_start.hpp"
#include "scenes/camera_drag_area.hpp"
#include "scenes/game_registry.hpp"
#include "scenes/press_message.hpp"
#include "scenes/showroom_ads.hpp"
#include "scenes/showroom_shop.hpp"
#include "scenes/turntable.hpp"
#include "state/catalogue.hpp"

namespace fl {

namespace {
// The words scene files use for everyFrameOptions. The array holds no enum values, so a word is
// tied to a value by its position alone: reordering the list, or adding an enumerator in the
// middle of the enum without its word here, would change what existing files mean.
constexpr const char* kFrames[] = {"EveryFrame", "AfterFrame", "PhysicsStep"};
}  // namespace

// A template can only be specialised in a namespace that encloses it, so this stands in fl, and
// the unnamed namespace is closed before it and opened again after. It also has to come ahead of
// the registrations below, because a use that needed the names of this enum earlier would already
// have fixed the general template for it.
template <>
struct EnumNames<everyFrameOptions> : NamesOf<kFrames> {};

namespace {

// One setting of a settings block a component holds by value (the orbit camera's rotation).
template <class S>
struct Setting {
    // The key inside the block's object. It is compared exactly, case included, and it also leads
    // the error text when the value can't be read.
    std::string name;
    // Takes the whole block and not the one member, which hides the member's type. That is what
    // lets a single vector hold settings of different types.
    std::function<SceneJson(const S&, SceneWriteContext&)> write;
    // Changes the block in place. It may throw FieldError, which settings() catches in order to
    // add the setting's name.
    std::function<void(S&, const SceneJson&, SceneReadContext&)> read;
};

// Builds a Setting from a member pointer. S and M are both deduced from it, so the member's own
// type picks the FieldCodec, and a type without a codec fails to compile here instead of failing
// when a scene loads.
template <class S, class M>
Setting<S> setting(std::string name, M S::*m) {
    // Both lambdas hold the member pointer by value, so they stay valid after this call has
    // returned. With &CamRotation::idleWait, for example, write encodes s.idleWait and read
    // decodes into the same member.
    return {
        std::move(name),
        [m](const S& s, SceneWriteContext& c) { return FieldCodec<M>::write(s.*m, c); },
        [m](S& s, const SceneJson& j, SceneReadContext& c) { FieldCodec<M>::read(j, s.*m, c); }};
}

// The block as an object of the settings that differ from a fresh block's.
template <class T, class S>
ComponentRegistry::Field settings(std::string name, S T::*member, std::vector<Setting<S>> list) {
    // The writer and the reader each keep their own copy of the member pointer and the list. They
    // run when a scene is saved or loaded, long after the arguments of this call are gone.
    return {std::move(name),
            [member, list](const Behaviour& b, SceneWriteContext& c) {
                // The cast is unchecked. It relies on the field being used only with components of
                // type T, which holds as long as the field is added to the chain of that same T.
                const S& s = static_cast<const T&>(b).*member;
                // The yardstick for what counts as changed: a default-built block, so S has to be
                // default constructible. Changing a default in S also changes which values get
                // written out.
                const S fresh{};
                SceneJson out = SceneJson::object();
                // Compares the written forms and not the members, so the settings' types need no
                // operator== of their own. If only zoomSpeed was changed to 7, the block comes out
                // as {"zoomSpeed": 7} and the other settings are left out.
                for (const auto& e : list)
                    if (SceneJson v = e.write(s, c); v != e.write(fresh, c)) out[e.name] = v;
                // A block with nothing changed gives an empty object and not null. The reader
                // below accepts that: it passes the object check and the loop has nothing to do.
                return out;
            },
            [member, list](Behaviour& b, const SceneJson& j, SceneReadContext& c) {
                // Checked first, so that the loop can take each key for a setting's name.
                if (!j.is_object()) throw FieldError("expected an object of settings");
                // A reference into the component, so settings take effect one by one as they are
                // read. If a later one throws, those before it stay applied; there is no rollback.
                S& s = static_cast<T&>(b).*member;
                // Walks the keys of the file and not the list, so a setting the file leaves out
                // keeps the value it has. This is the other half of writing only the differences:
                // a left-out setting comes back as the default when the component was freshly
                // made.
                for (const auto& [k, v] : j.items()) {
                    // Stays null when no setting has this name, which is how an unknown key is
                    // told apart.
                    const Setting<S>* e = nullptr;
                    // A plain search, as the lists are short. It doesn't stop at a match, so if
                    // two entries had the same name the later one would be used. The pointer goes
                    // into the reader's own list, which outlives the loop.
                    for (const auto& x : list)
                        if (x.name == k) e = &x;
                    // An unknown key is refused and not skipped, so a misspelt setting stops the
                    // load instead of silently leaving the default in place.
                    if (!e) throw FieldError("no setting '" + k + "'");
                    // Only FieldError is caught and renamed; an exception of another type passes
                    // through unchanged.
                    try {
                        e->read(s, v, c);
                    } catch (const FieldError& err) {
                        // Puts the setting's name in front, since the codec knows only the value.
                        // An error "expected a number" under YLimit becomes "YLimit: expected a
                        // number", which tells which of the block's settings was meant.
                        throw FieldError(k + ": " + err.what());
                    }
                }
            }};
}

}  // namespace

// Ties the names used in scene files to C++ members: each add opens a chain for one component
// type, field binds a data member, handler a method that a scene may call, and custom a field with
// its own reader and writer. The strings are independent of the C++ names, so a member can be
// renamed freely, but changing a string cuts off the scene files that use it.
void register_garage_components(ComponentRegistry& r) {
    // The strings repeat the members' spelling letter for letter, as in specficstart, exittPanel,
    // settting and vloume. Scene files have to use exactly these forms, so a spelling can't be
    // tidied here without changing the files along with it.
    r.add<mainmenu>("mainmenu")
        .field("levelPanel", &mainmenu::levelPanel)
        .field("bgsound", &mainmenu::bgsound)
        .field("specficstart", &mainmenu::specficstart)
        .field("LEFT", &mainmenu::LEFT)
        .field("RIGHT", &mainmenu::RIGHT)
        .field("specbuy", &mainmenu::specbuy)
        .field("loadingpanel", &mainmenu::loadingpanel)
        .field("rimpanel", &mainmenu::rimpanel)
        .field("decalpanel", &mainmenu::decalpanel)
        .field("colorpanel", &mainmenu::colorpanel)
        .field("signpanel", &mainmenu::signpanel)
        .field("mainpanel", &mainmenu::mainpanel)
        .field("purchaseWarning", &mainmenu::purchaseWarning)
        .field("scorbar", &mainmenu::scorbar)
        .field("exittPanel", &mainmenu::exittPanel)
        .field("garagepanel", &mainmenu::garagepanel)
        .field("settingPanel", &mainmenu::settingPanel)
        .field("selectBtn", &mainmenu::selectBtn)
        .field("purchaseBtn", &mainmenu::purchaseBtn)
        .field("modepanel", &mainmenu::modepanel)
        .field("Cars", &mainmenu::Cars)
        .field("music", &mainmenu::music)
        .field("locks", &mainmenu::locks)
        .field("specifpanels", &mainmenu::specifpanels)
        .field("levels", &mainmenu::levels)
        .field("Text1", &mainmenu::Text1)
        .field("currentCar", &mainmenu::currentCar)
        .field("coin_collect", &mainmenu::coin_collect)
        .field("Customizebuttons", &mainmenu::Customizebuttons)
        .field("musicimag", &mainmenu::musicimag)
        .field("lights", &mainmenu::lights)
        .field("MATTEXT", &mainmenu::MATTEXT)
        .field("car", &mainmenu::car)
        .field("levelpanel1", &mainmenu::levelpanel1)
        .field("levlpanel2", &mainmenu::levlpanel2)
        .field("soundo", &mainmenu::soundo)
        .field("changeMaterialButton", &mainmenu::changeMaterialButton)
        .field("isCarsPurchased", &mainmenu::isCarsPurchased)
        .field("vloume", &mainmenu::vloume)
        .handler("play", &mainmenu::play)
        .handler("garage", &mainmenu::garage)
        .handler("garageback", &mainmenu::garageback)
        .handler("exit", &mainmenu::exit)
        .handler("no", &mainmenu::no)
        .handler("yes", &mainmenu::yes)
        .handler("settting", &mainmenu::settting)
        .handler("settinback", &mainmenu::settinback)
        .handler("MODEBACK", &mainmenu::MODEBACK)
        .handler("back", &mainmenu::back)
        .handler("citymode", &mainmenu::citymode)
        .handler("MODESTART", &mainmenu::MODESTART)
        .handler("levelback", &mainmenu::levelback)
        .handler("selectLevel", &mainmenu::selectLevel)
        .handler("musicon", &mainmenu::musicon)
        .handler("musicoff", &mainmenu::musicoff)
        .handler("Steering", &mainmenu::Steering)
        .handler("leftright", &mainmenu::leftright)
        .handler("Touch", &mainmenu::Touch)
        .handler("RateUs", &mainmenu::RateUs)
        .handler("privacy", &mainmenu::privacy)
        .handler("more", &mainmenu::more)
        .handler("promo1", &mainmenu::promo1)
        .handler("promo2", &mainmenu::promo2)
        .handler("DoubleReward", &mainmenu::DoubleReward)
        .handler("watchvidoadd", &mainmenu::watchvidoadd)
        .handler("nextCar", &mainmenu::nextCar)
        .handler("previousCar", &mainmenu::previousCar)
        .handler("purchaseCar", &mainmenu::purchaseCar)
        .handler("selectCar", &mainmenu::selectCar)
        .handler("rims", &mainmenu::rims)
        .handler("decals", &mainmenu::decals)
        .handler("signs", &mainmenu::signs)
        .handler("colour", &mainmenu::colour)
        .handler("closecoloer", &mainmenu::closecoloer)
        .handler("closePurchaseWarning", &mainmenu::closePurchaseWarning)
        .handler("waitlevel", &mainmenu::waitlevel);
    // Several names also occur on mainmenu, among them Cars, Text1, purchaseCar, selectCar and
    // closePurchaseWarning. They don't clash, because a chain binds its names to its own class:
    // purchaseCar here runs carcustems::purchaseCar. Others differ by a few letters only, such as
    // rimpampanel here and rimpanel there, so check the class before copying a name.
    r.add<carcustems>("carcustems")
        .field("CurrentMaterial", &carcustems::CurrentMaterial)
        .field("CurrentTexture", &carcustems::CurrentTexture)
        .field("Currentdecal", &carcustems::Currentdecal)
        .field("Currentsing", &carcustems::Currentsing)
        .field("Cars", &carcustems::Cars)
        .field("defaultTexture", &carcustems::defaultTexture)
        .field("defaultColor", &carcustems::defaultColor)
        .field("specifpanels", &carcustems::specifpanels)
        .field("selectBtn", &carcustems::selectBtn)
        .field("purchaseBtn", &carcustems::purchaseBtn)
        .field("decalpanel", &carcustems::decalpanel)
        .field("rimpampanel", &carcustems::rimpampanel)
        .field("signpanl", &carcustems::signpanl)
        .field("colrpanle", &carcustems::colrpanle)
        .field("purchaseWarning", &carcustems::purchaseWarning)
        .field("levelPanell", &carcustems::levelPanell)
        .field("garagepanel", &carcustems::garagepanel)
        .field("coin_collect", &carcustems::coin_collect)
        .field("Text1", &carcustems::Text1)
        .field("carMaterials", &carcustems::carMaterials)
        .field("colorsMaterial", &carcustems::colorsMaterial)
        .field("DecalTextures", &carcustems::DecalTextures)
        .field("wheelsTexture", &carcustems::wheelsTexture)
        .field("_wheelstextures", &carcustems::_wheelstextures)
        .field("MyMaterialName", &carcustems::MyMaterialName)
        .field("MyTextureNames", &carcustems::MyTextureNames)
        .field("Mydecalsname", &carcustems::Mydecalsname)
        .field("mysignname", &carcustems::mysignname)
        .field("playerTextures", &carcustems::playerTextures)
        .field("DecalTEX", &carcustems::DecalTEX)
        .field("initiallySelectedColor", &carcustems::initiallySelectedColor)
        .field("price", &carcustems::price)
        .handler("ChooseColor", &carcustems::ChooseColor)
        .handler("ChooseWheels", &carcustems::ChooseWheels)
        .handler("ChooseDecal", &carcustems::ChooseDecal)
        .handler("ChooseSigns", &carcustems::ChooseSigns)
        .handler("purchaseCar", &carcustems::purchaseCar)
        .handler("selectCar", &carcustems::selectCar)
        .handler("SetDefaultColor", &carcustems::SetDefaultColor)
        .handler("SetDefaultRim", &carcustems::SetDefaultRim)
        .handler("SetDefaultSign", &carcustems::SetDefaultSign)
        .handler("colurclose", &carcustems::colurclose)
        .handler("rimclose", &carcustems::rimclose)
        .handler("decalclose", &carcustems::decalclose)
        .handler("signclose", &carcustems::signclose)
        .handler("closePurchaseWarning", &carcustems::closePurchaseWarning);
    // Has handlers and no fields: a scene can call the five methods but has nothing to set on the
    // component.
    r.add<CrossPromotion>("CrossPromotion")
        .handler("game1", &CrossPromotion::game1)
        .handler("game2", &CrossPromotion::game2)
        .handler("game3", &CrossPromotion::game3)
        .handler("game4", &CrossPromotion::game4)
        .handler("game5", &CrossPromotion::game5);
    r.add<PrefManager>("PrefManager").handler("RemoveAds", &PrefManager::RemoveAds);
    r.add<PressMessage>("PressMessage")
        .field("note", &PressMessage::note)
        .handler("show", &PressMessage::show);
    r.add<Turntable>("Turntable").field("degrees_per_second", &Turntable::degrees_per_second);
    // The chain uses custom for carData because that field refers to a shared object by the name
    // "catalogue". The lambda is handed over uncalled, so the catalogue is fetched through
    // Catalogue::shared() when the field needs it, and GameManager's carData in the level registry
    // names the same source. Most of the handlers come in sets for colour, rim or wheels, decal
    // and board: update, purchase and cancel.
    r.add<VehicleSelection>("VehicleSelection")
        .field("currentVehicle", &VehicleSelection::currentVehicle)
        .field("vehicleBody", &VehicleSelection::vehicleBody)
        .field("carMats", &VehicleSelection::carMats)
        .field("wheelsMats", &VehicleSelection::wheelsMats)
        .field("roofBoardsCar1", &VehicleSelection::roofBoardsCar1)
        .field("roofBoardsCar2", &VehicleSelection::roofBoardsCar2)
        .field("roofBoardsCar3", &VehicleSelection::roofBoardsCar3)
        .field("roofBoardsCar4", &VehicleSelection::roofBoardsCar4)
        .custom(shared_asset_field<CarData>("carData", &VehicleSelection::carData, "catalogue",
                                            [] { return Catalogue::shared(); }))
        .field("vehicles", &VehicleSelection::vehicles)
        .field("previousButton", &VehicleSelection::previousButton)
        .field("nextButton", &VehicleSelection::nextButton)
        .field("purchaseButton", &VehicleSelection::purchaseButton)
        .field("colorPurchaseButton", &VehicleSelection::colorPurchaseButton)
        .field("rimPurchaseButton", &VehicleSelection::rimPurchaseButton)
        .field("boardPurchaseButton", &VehicleSelection::boardPurchaseButton)
        .field("decalPurchaseButton", &VehicleSelection::decalPurchaseButton)
        .field("playButton", &VehicleSelection::playButton)
        .field("vehiclePriceText", &VehicleSelection::vehiclePriceText)
        .field("colorPrice", &VehicleSelection::colorPrice)
        .field("rimPriceText", &VehicleSelection::rimPriceText)
        .field("boardPriceText", &VehicleSelection::boardPriceText)
        .field("decalPriceText", &VehicleSelection::decalPriceText)
        .field("customizationPanel", &VehicleSelection::customizationPanel)
        .field("testColor", &VehicleSelection::testColor)
        .field("testRim", &VehicleSelection::testRim)
        .field("testBoard", &VehicleSelection::testBoard)
        .field("testDecal", &VehicleSelection::testDecal)
        .field("currentCoins", &VehicleSelection::currentCoins)
        .field("currentCoinsText", &VehicleSelection::currentCoinsText)
        .handler("NextVehicle", &VehicleSelection::NextVehicle)
        .handler("PreviousVehicle", &VehicleSelection::PreviousVehicle)
        .handler("PurchaseVehicle", &VehicleSelection::PurchaseVehicle)
        .handler("SetupVehicleData", &VehicleSelection::SetupVehicleData)
        .handler("VehicleShowUpdate", &VehicleSelection::VehicleShowUpdate)
        .handler("UpdatePurchaseAndPlayButton", &VehicleSelection::UpdatePurchaseAndPlayButton)
        .handler("VehiclePriceUpdate", &VehicleSelection::VehiclePriceUpdate)
        .handler("UpdateVehicleColor", &VehicleSelection::UpdateVehicleColor)
        .handler("UpdateWheels", &VehicleSelection::UpdateWheels)
        .handler("UpdateDecal", &VehicleSelection::UpdateDecal)
        .handler("UpdateBoard", &VehicleSelection::UpdateBoard)
        .handler("PurchaseColor", &VehicleSelection::PurchaseColor)
        .handler("PurchaseRim", &VehicleSelection::PurchaseRim)
        .handler("PurchaseDecal", &VehicleSelection::PurchaseDecal)
        .handler("PurchaseBoard", &VehicleSelection::PurchaseBoard)
        .handler("CancelColorPurchase", &VehicleSelection::CancelColorPurchase)
        .handler("CancelWheelsPurchase", &VehicleSelection::CancelWheelsPurchase)
        .handler("CancelDecalPurchase", &VehicleSelection::CancelDecalPurchase)
        .handler("CancelBoardPurchase", &VehicleSelection::CancelBoardPurchase)
        .handler("undo_previews_and_save", &VehicleSelection::undo_previews_and_save);
    // The handlers play and back are offered here and not on VehicleSelection, so a button for
    // leaving the showroom by those names has to target this component.
    r.add<ShowroomAds>("ShowroomAds")
        .field("showroom", &ShowroomAds::showroom)
        .field("note", &ShowroomAds::note)
        .field("blocker", &ShowroomAds::blocker)
        .handler("FreeCoins", &ShowroomAds::FreeCoins)
        .handler("Leave", &ShowroomAds::Leave)
        .handler("back", &ShowroomAds::back)
        .handler("play", &ShowroomAds::play);
    // The last handler, "close chooser", has a space and is bound to close_chooser. It shows that
    // a scene name is free text and need not be a C++ identifier; the string with the space is
    // what a scene has to write.
    r.add<ShowroomShop>("ShowroomShop")
        .field("showroom", &ShowroomShop::showroom)
        .field("taxi_name", &ShowroomShop::taxi_name)
        .field("categories", &ShowroomShop::categories)
        .field("choosers", &ShowroomShop::choosers)
        .field("choices", &ShowroomShop::choices)
        .field("first", &ShowroomShop::first)
        .handler("paint", &ShowroomShop::paint)
        .handler("rims", &ShowroomShop::rims)
        .handler("decals", &ShowroomShop::decals)
        .handler("signs", &ShowroomShop::signs)
        .handler("close chooser", &ShowroomShop::close_chooser);
    // The two settings blocks are written as nested objects, "Rotation" and "RaysCaster", through
    // settings(). Only MyCamera is given as a template argument, since the block type follows from
    // the member pointer. Both blocks have a setting called Frame; they stay apart because each is
    // looked up in its own list. A member added to CamRotation or Rays is neither saved nor loaded
    // until it is listed here.
    r.add<MyCamera>("MyCamera")
        .custom(settings<MyCamera>(
            "Rotation", &MyCamera::Rotation,
            {setting("Enable", &CamRotation::Enable), setting("GetInput", &CamRotation::GetInput),
             setting("Optimizer", &CamRotation::Optimizer),
             setting("Arrange", &CamRotation::Arrange),
             setting("idleRotation", &CamRotation::idleRotation),
             setting("useCurrentLoc", &CamRotation::useCurrentLoc),
             setting("Frame", &CamRotation::Frame),
             setting("targetObject", &CamRotation::targetObject),
             setting("targetOffset", &CamRotation::targetOffset),
             setting("averageDistance", &CamRotation::averageDistance),
             setting("DistanceMinMax", &CamRotation::DistanceMinMax),
             setting("YLimit", &CamRotation::YLimit), setting("sensivety", &CamRotation::sensivety),
             setting("zoomSpeed", &CamRotation::zoomSpeed),
             setting("zoomDampening", &CamRotation::zoomDampening),
             setting("idleWait", &CamRotation::idleWait),
             setting("idleSpeed", &CamRotation::idleSpeed),
             setting("RoationMinMax", &CamRotation::RoationMinMax)}))
        .custom(settings<MyCamera>(
            "RaysCaster", &MyCamera::RaysCaster,
            {setting("EventToSend", &Rays::EventToSend), setting("layer", &Rays::layer),
             setting("Tag", &Rays::Tag), setting("refreshrate", &Rays::refreshrate),
             setting("Frame", &Rays::Frame)}));
    r.add<CameraDragArea>("CameraDragArea").field("camera", &CameraDragArea::camera);
    r.add<ActivateOnStart>("ActivateOnStart").field("targets", &ActivateOnStart::targets);
    // Registered by name alone. It has nothing to set or call here, but the entry is what ties the
    // name "DragArea" to the class.
    r.add<DragArea>("DragArea");
}

}  // namespace fl
