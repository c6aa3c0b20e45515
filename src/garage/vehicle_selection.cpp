/*
 * Runs a showroom over a catalogue that records both which cars and parts are owned and which
 * parts are fitted, and keeps the scene's materials, objects and buttons in step with it. Stepping
 * picks a car, VehicleShowUpdate brings up its object and SetupVehicleData dresses it. An Update
 * call for a part stores the tried index in a test field, then fits an owned part at once or puts
 * an unowned one up for sale through offer. The matching Purchase call spends currentCoins on that
 * index, and the Cancel call returns to the fitted part. Purchases save the catalogue straight
 * away, while stepping and fitting owned parts change it in memory until the next save.
 */
#include "garage/vehicle_selection.hpp"

#include "engine/button.hpp"
#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "garage/float_text.hpp"
#include "state/save_load.hpp"

namespace fl {

namespace {

// Guards the list lookups below, since ids stored in the catalogue may not fit the list they
// index. An empty list rejects every index.
template <class T>
bool in_range(const std::vector<T>& list, std::int32_t index) {
    // The sign is tested before the cast, so a negative index is turned away before it could
    // become a huge unsigned one. With 4 entries, 0 to 3 pass and -1 and 4 fail.
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

}  // namespace

void VehicleSelection::warn(const std::string& what) {
    runtime().log().error("VehicleSelection: " + what);
}

// Returns a pointer into the catalogue's own list, so edits through it change the catalogue
// itself. It is good only while that list is not resized. Null means the reason is already logged,
// which is why callers just return.
Car* VehicleSelection::car_at(std::int32_t index) {
    if (!carData) {
        warn("no vehicle catalogue is wired");
        return nullptr;
    }
    if (!in_range(carData->cars, index)) {
        warn("the catalogue has no taxi " + std::to_string(index));
        return nullptr;
    }
    return &carData->cars[static_cast<std::size_t>(index)];
}

Car* VehicleSelection::shown_car() {
    return car_at(currentVehicle);
}

// Null is a normal answer here and is not logged: callers skip the board objects and carry on with
// the catalogue entry.
std::vector<GameObject*>* VehicleSelection::boards_of(std::int32_t index) {
    switch (index) {
        case 0:
            return &roofBoardsCar1;
        case 1:
            return &roofBoardsCar2;
        case 2:
            return &roofBoardsCar3;
        case 3:
            return &roofBoardsCar4;
        default:
            return nullptr;  // only the first four taxis carry roof-board objects
    }
}

// Materials are matched to taxis by position, so carMats[2] belongs to cars[2]. A missing or empty
// slot is logged and gives null, and callers skip the painting without giving up the rest of their
// work.
Material* VehicleSelection::body_mat(std::size_t a) {
    if (a < carMats.size() && carMats[a]) return carMats[a].get();
    warn("carMats[" + std::to_string(a) + "] is not wired");
    return nullptr;
}

Material* VehicleSelection::wheel_mat(std::size_t a) {
    if (a < wheelsMats.size() && wheelsMats[a]) return wheelsMats[a].get();
    warn("wheelsMats[" + std::to_string(a) + "] is not wired");
    return nullptr;
}

// A button left unwired is skipped, so callers need no null checks of their own.
void VehicleSelection::set_shown(Button* b, bool on) {
    if (b) b->object().set_active(on);
}

// The flag alone does not decide: the tried index must also exist in the list of the taxi on show
// and be unowned there. A part that has just been bought therefore stops counting as soon as its
// purchased mark is set.
bool VehicleSelection::offering(Kind k) const {
    if (!offered_[static_cast<std::size_t>(k)] || !carData ||
        !in_range(carData->cars, currentVehicle))
        return false;
    const Car& t = carData->cars[static_cast<std::size_t>(currentVehicle)];
    switch (k) {
        case Kind::Color:
            return in_range(t.colors, testColor) &&
                   !t.colors[static_cast<std::size_t>(testColor)].purchased;
        case Kind::Rim:
            return in_range(t.rims, testRim) &&
                   !t.rims[static_cast<std::size_t>(testRim)].purchased;
        case Kind::Board:
            return in_range(t.roofBoards, testBoard) &&
                   !t.roofBoards[static_cast<std::size_t>(testBoard)].purchased;
        case Kind::Decal:
            return in_range(t.decals, testDecal) &&
                   !t.decals[static_cast<std::size_t>(testDecal)].purchased;
    }
    return false;
}

// Works the state out afresh from the catalogue, the test indexes and offered_, so call it after
// those are updated. An owned taxi with an unowned rim on preview keeps the button hidden, even if
// its colour is owned.
void VehicleSelection::show_play() {
    bool owned = carData && in_range(carData->cars, currentVehicle) &&
                 carData->cars[static_cast<std::size_t>(currentVehicle)].purchased;
    bool previewing = offering(Kind::Color) || offering(Kind::Rim) || offering(Kind::Board) ||
                      offering(Kind::Decal);
    set_shown(playButton, owned && !previewing);
}

void VehicleSelection::offer(Kind k, float price, Button* button, Text* price_text) {
    if (price_text) price_text->text = float_text(price);
    set_shown(button, true);
    // The price itself is enough: a balance of 1500 enables a part costing 1500, and 1499 leaves
    // the button visible but greyed out.
    if (button) button->interactable = currentCoins >= price;
    set_shown(playButton, false);
    offered_[static_cast<std::size_t>(k)] = true;
}

// Takes the money or changes nothing. With 2000 and a price of 1500 it leaves 500 and returns
// true; with 1000 it logs and returns false. It neither marks the item as bought nor saves, so the
// caller must do both after a true result.
bool VehicleSelection::pay(float price, const std::string& what) {
    // The button's state is no guarantee: a stale or scripted press gets here too.
    if (!(currentCoins >= price)) {
        warn("not enough balance for " + what + ": " + float_text(currentCoins) + " of " +
             float_text(price));
        return false;
    }
    currentCoins -= price;
    return true;
}

// Without a save manager the change stays in the catalogue in memory and only a log entry is made.
void VehicleSelection::save() {
    if (SaveLoad::instance)
        SaveLoad::instance->Save();
    else
        warn("no save manager, the catalogue is not saved");
}

// --- lifecycle ---------------------------------------------------------------------------

void VehicleSelection::on_enable() {
    // Picks up the taxi last stepped to, which NextVehicle and PreviousVehicle write back to the
    // catalogue.
    if (carData) currentVehicle = carData->currentVehicle;
}

void VehicleSelection::start() {
    if (!carData) {
        warn("no vehicle catalogue is wired");
        return;
    }
    currentVehicle = carData->currentVehicle;
    VehicleShowUpdate();
    UpdatePurchaseAndPlayButton();
    // Gives the body on show its fitted colour right away, because the full dressing pass below
    // runs only after a delay.
    if (Car* t = shown_car()) {
        if (in_range(t->colors, t->colorId)) {
            if (Material* m = body_mat(static_cast<std::size_t>(currentVehicle)))
                m->color = t->colors[static_cast<std::size_t>(t->colorId)].color;
        } else {
            warn(t->name + " has no colour " + std::to_string(t->colorId));
        }
    }
    // Covers what the quick paint above leaves out: decals, rims, roof boards and the other
    // bodies.
    invoke("SetupVehicleData", kSetupDelay, [this] { SetupVehicleData(); });
}

void VehicleSelection::update() {
    // Rewritten on every update, so code that changes currentCoins need not refresh the label.
    if (currentCoinsText) currentCoinsText->text = float_text(currentCoins);
}

void VehicleSelection::on_application_quit() {
    undo_previews_and_save();
}

// The previews have to be taken back before the save. Colour goes before decal:
// CancelColorPurchase leaves a car with a fitted decal alone, and CancelDecalPurchase then settles
// the bodies' final look, whether decal or paint.
void VehicleSelection::undo_previews_and_save() {
    CancelColorPurchase();
    CancelWheelsPurchase();
    CancelBoardPurchase();
    CancelDecalPurchase();
    save();
}

// --- showroom ----------------------------------------------------------------------------

void VehicleSelection::VehicleShowUpdate() {
    if (currentVehicle <= 0 && previousButton) previousButton->interactable = false;
    // Kept signed so that an empty list gives count - 1 = -1, where an unsigned size would wrap
    // round to a huge number.
    const auto count = static_cast<std::int32_t>(vehicles.size());
    if (currentVehicle >= count - 1) {
        if (nextButton) nextButton->interactable = false;
    } else if (currentVehicle != 0) {
        if (previousButton) previousButton->interactable = true;
        if (nextButton) nextButton->interactable = true;
    }
    // Hiding the whole list first means the method need not know which taxi was up before. If the
    // index has no object, nothing is left showing and the gap is logged.
    for (GameObject* v : vehicles)
        if (v) v->set_active(false);
    if (in_range(vehicles, currentVehicle) && vehicles[static_cast<std::size_t>(currentVehicle)])
        vehicles[static_cast<std::size_t>(currentVehicle)]->set_active(true);
    else
        warn("no vehicle object for taxi " + std::to_string(currentVehicle));
    UpdatePurchaseAndPlayButton();
}

// Switches between two layouts. An owned taxi gets the customisation panel and, unless a preview
// is pending, the play button; an unowned one gets the purchase button and its price. Call it
// again after a change of taxi or ownership.
void VehicleSelection::UpdatePurchaseAndPlayButton() {
    Car* t = shown_car();
    if (!t) return;
    if (t->purchased) {
        show_play();
        set_shown(purchaseButton, false);
        if (customizationPanel) customizationPanel->set_active(true);
        return;
    }
    set_shown(playButton, false);
    set_shown(purchaseButton, true);
    if (customizationPanel) customizationPanel->set_active(false);
    if (purchaseButton) purchaseButton->interactable = currentCoins >= t->price;
    VehiclePriceUpdate();
}

void VehicleSelection::VehiclePriceUpdate() {
    Car* t = shown_car();
    if (t && vehiclePriceText) vehiclePriceText->text = float_text(t->price);
}

// Both the catalogue and the scene's objects must have the next position, and this is checked
// before anything changes, so a refused step leaves the current taxi as it was. With 5 catalogue
// entries but 4 objects, stepping stops at index 3.
void VehicleSelection::NextVehicle() {
    const std::int32_t next = currentVehicle + 1;
    if (!carData || !in_range(carData->cars, next) || !in_range(vehicles, next)) {
        warn("no taxi after " + std::to_string(currentVehicle) + ", staying");
        return;
    }
    currentVehicle = next;
    // Stored in the catalogue so that on_enable and start come back to this taxi. The step itself
    // does not trigger a save.
    carData->currentVehicle = currentVehicle;
    VehicleShowUpdate();
    // Redresses the materials for the new taxi, which also paints over looks that a preview left
    // on the shared lists.
    SetupVehicleData();
}

void VehicleSelection::PreviousVehicle() {
    const std::int32_t prev = currentVehicle - 1;
    if (!carData || !in_range(carData->cars, prev) || !in_range(vehicles, prev)) {
        warn("no taxi before " + std::to_string(currentVehicle) + ", staying");
        return;
    }
    currentVehicle = prev;
    carData->currentVehicle = currentVehicle;
    VehicleShowUpdate();
    SetupVehicleData();
}

void VehicleSelection::PurchaseVehicle() {
    Car* t = shown_car();
    if (!t) return;
    if (t->purchased) {
        warn(t->name + " is owned already");
        return;
    }
    // Payment is the last check, so no earlier refusal can cost money. The purchased mark must be
    // set before the refresh and the save, as both work from it.
    if (!pay(t->price, t->name)) return;
    t->purchased = true;
    UpdatePurchaseAndPlayButton();
    save();
}

// Dresses the scene from the fitted ids of the taxi on show, ignoring the test indexes. Its colour
// and rim go onto the materials of every catalogue position, while roof boards change only in its
// own list. A bad id is logged and that part keeps its present look.
void VehicleSelection::SetupVehicleData() {
    runtime().log().info("update Vehicle Data Car Load");
    Car* t = shown_car();
    if (!t) return;
    const std::size_t n = carData->cars.size();
    for (std::size_t a = 0; a < n; ++a) {
        Material* m = body_mat(a);
        if (!m) continue;
        // Decal id 0 stands for no decal, so the paint shows and the texture is cleared. Otherwise
        // the old decal texture would stay on top of the new colour.
        if (t->decalId <= 0) {
            if (!in_range(t->colors, t->colorId)) {
                warn(t->name + " has no colour " + std::to_string(t->colorId));
                continue;
            }
            m->main_texture.clear();
            m->color = t->colors[static_cast<std::size_t>(t->colorId)].color;
        } else {
            // Each body wears the fitted decal position from its own taxi's list.
            const Car& own = carData->cars[a];
            if (!in_range(own.decals, t->decalId)) {
                warn(own.name + " has no decal " + std::to_string(t->decalId));
                continue;
            }
            m->color = Color::white();
            m->main_texture = own.decals[static_cast<std::size_t>(t->decalId)].texture;
        }
    }
    if (in_range(t->rims, t->rimId)) {
        for (std::size_t a = 0; a < n; ++a)
            if (Material* w = wheel_mat(a))
                w->main_texture = t->rims[static_cast<std::size_t>(t->rimId)].rimTexture;
    } else {
        warn(t->name + " has no rim " + std::to_string(t->rimId));
    }
    if (auto* boards = boards_of(currentVehicle)) {
        for (GameObject* b : *boards)
            if (b) b->set_active(false);
        if (in_range(*boards, t->signId) && (*boards)[static_cast<std::size_t>(t->signId)])
            (*boards)[static_cast<std::size_t>(t->signId)]->set_active(true);
        else
            warn(t->name + " has no roof-board object " + std::to_string(t->signId));
    }
}

// --- customisation shop ------------------------------------------------------------------

void VehicleSelection::UpdateVehicleColor(std::int32_t index) {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->colors, index)) {
        warn(t->name + " has no colour " + std::to_string(index));
        return;
    }
    const MColor& c = t->colors[static_cast<std::size_t>(index)];
    Material* m = body_mat(static_cast<std::size_t>(currentVehicle));
    if (m) m->color = c.color;
    // A colour always takes the decal off, even as a preview.
    t->decalId = 0;
    if (m) m->main_texture.clear();
    // Set before show_play or offer, because offering() judges the part by this index.
    testColor = index;
    if (c.purchased) {
        offered_[static_cast<std::size_t>(Kind::Color)] = false;
        t->colorId = index;
        set_shown(colorPurchaseButton, false);
        show_play();
    } else {
        offer(Kind::Color, c.colorPrice, colorPurchaseButton, colorPrice);
    }
}

// Recolours only the wheel material of the taxi on show. As with colours, rimId moves only when
// the rim is owned, so a preview keeps the fitted rim on record.
void VehicleSelection::UpdateWheels(std::int32_t index) {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->rims, index)) {
        warn(t->name + " has no rim " + std::to_string(index));
        return;
    }
    const Rim& r = t->rims[static_cast<std::size_t>(index)];
    if (Material* w = wheel_mat(static_cast<std::size_t>(currentVehicle)))
        w->main_texture = r.rimTexture;
    testRim = index;
    if (r.purchased) {
        offered_[static_cast<std::size_t>(Kind::Rim)] = false;
        set_shown(rimPurchaseButton, false);
        t->rimId = index;
        show_play();
    } else {
        offer(Kind::Rim, r.price, rimPurchaseButton, rimPriceText);
    }
}

void VehicleSelection::UpdateDecal(std::int32_t index) {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->decals, index)) {
        warn(t->name + " has no decal " + std::to_string(index));
        return;
    }
    const Decal& d = t->decals[static_cast<std::size_t>(index)];
    // The texture goes onto every wired body with the paint set to white, the same pairing
    // SetupVehicleData uses for decals. colorId is not touched, so the paint can be brought back
    // later.
    for (auto& m : carMats) {
        if (!m) continue;
        m->color = Color::white();
        m->main_texture = d.texture;
    }
    testDecal = index;
    if (d.purchased) {
        offered_[static_cast<std::size_t>(Kind::Decal)] = false;
        set_shown(decalPurchaseButton, false);
        t->decalId = index;
        show_play();
    } else {
        offer(Kind::Decal, d.price, decalPurchaseButton, decalPriceText);
    }
}

// The board object and the catalogue entry are handled separately: a taxi without board objects,
// or with one missing, can still have the board fitted or offered.
void VehicleSelection::UpdateBoard(std::int32_t index) {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->roofBoards, index)) {
        warn(t->name + " has no roof board " + std::to_string(index));
        return;
    }
    testBoard = index;
    if (auto* boards = boards_of(currentVehicle)) {
        for (GameObject* b : *boards)
            if (b) b->set_active(false);
        if (in_range(*boards, index) && (*boards)[static_cast<std::size_t>(index)])
            (*boards)[static_cast<std::size_t>(index)]->set_active(true);
        else
            warn(t->name + " has no roof-board object " + std::to_string(index));
    }
    const RoofBoard& b = t->roofBoards[static_cast<std::size_t>(index)];
    if (b.purchased) {
        offered_[static_cast<std::size_t>(Kind::Board)] = false;
        set_shown(boardPurchaseButton, false);
        t->signId = index;
        show_play();
    } else {
        offer(Kind::Board, b.price, boardPurchaseButton, boardPriceText);
    }
}

// Buys the colour last tried, not an index passed in. UpdateVehicleColor has already painted the
// body and taken the decal off, so only the catalogue, the balance and the buttons change here.
// With 5000 and a price of 1500, 3500 remain and colorId becomes testColor.
void VehicleSelection::PurchaseColor() {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->colors, testColor)) {
        warn(t->name + " has no colour " + std::to_string(testColor));
        return;
    }
    MColor& c = t->colors[static_cast<std::size_t>(testColor)];
    if (c.purchased) {
        warn(t->name + ": colour " + std::to_string(testColor) + " is owned already");
        return;
    }
    if (!pay(c.colorPrice, "colour " + std::to_string(testColor))) return;
    c.purchased = true;
    t->colorId = testColor;
    // The offer ends before show_play is asked, so this colour no longer holds the play button
    // back; another kind still on preview can.
    offered_[static_cast<std::size_t>(Kind::Color)] = false;
    set_shown(colorPurchaseButton, false);
    show_play();
    save();
}

// Follows the order of PurchaseColor: range, ownership, payment, catalogue, buttons, save. The
// wheels already wear the rim from UpdateWheels.
void VehicleSelection::PurchaseRim() {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->rims, testRim)) {
        warn(t->name + " has no rim " + std::to_string(testRim));
        return;
    }
    Rim& r = t->rims[static_cast<std::size_t>(testRim)];
    if (r.purchased) {
        warn(t->name + ": rim " + std::to_string(testRim) + " is owned already");
        return;
    }
    if (!pay(r.price, "rim " + std::to_string(testRim))) return;
    r.purchased = true;
    t->rimId = testRim;
    offered_[static_cast<std::size_t>(Kind::Rim)] = false;
    set_shown(rimPurchaseButton, false);
    show_play();
    save();
}

void VehicleSelection::PurchaseDecal() {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->decals, testDecal)) {
        warn(t->name + " has no decal " + std::to_string(testDecal));
        return;
    }
    Decal& d = t->decals[static_cast<std::size_t>(testDecal)];
    if (d.purchased) {
        warn(t->name + ": decal " + std::to_string(testDecal) + " is owned already");
        return;
    }
    if (!pay(d.price, "decal " + std::to_string(testDecal))) return;
    d.purchased = true;
    t->decalId = testDecal;
    // Writes the texture only; the white paint under it comes from the preview in UpdateDecal.
    if (Material* m = body_mat(static_cast<std::size_t>(currentVehicle)))
        m->main_texture = d.texture;
    offered_[static_cast<std::size_t>(Kind::Decal)] = false;
    set_shown(decalPurchaseButton, false);
    show_play();
    save();
}

// The board object was already switched on by UpdateBoard, so buying it only records signId as the
// fitted board.
void VehicleSelection::PurchaseBoard() {
    Car* t = shown_car();
    if (!t) return;
    if (!in_range(t->roofBoards, testBoard)) {
        warn(t->name + " has no roof board " + std::to_string(testBoard));
        return;
    }
    RoofBoard& b = t->roofBoards[static_cast<std::size_t>(testBoard)];
    if (b.purchased) {
        warn(t->name + ": roof board " + std::to_string(testBoard) + " is owned already");
        return;
    }
    if (!pay(b.price, "roof board " + std::to_string(testBoard))) return;
    b.purchased = true;
    t->signId = testBoard;
    offered_[static_cast<std::size_t>(Kind::Board)] = false;
    set_shown(boardPurchaseButton, false);
    show_play();
    save();
}

void VehicleSelection::CancelColorPurchase() {
    Car* t = shown_car();
    if (!t) return;
    // A fitted decal hides the paint: there is no colour preview to take back.
    if (t->decalId != 0) return;
    // Reuses the selection path with the fitted index, which repaints the body and clears its
    // texture.
    UpdateVehicleColor(t->colorId);
    VehicleShowUpdate();
    // If the fitted colour is not marked as purchased, the call above has just put it up for sale,
    // so the button and the flag are reset here afterwards. The closing show_play is needed
    // because the earlier refresh ran before the flag was cleared.
    set_shown(colorPurchaseButton, false);
    testColor = 0;
    offered_[static_cast<std::size_t>(Kind::Color)] = false;
    show_play();
}

void VehicleSelection::CancelWheelsPurchase() {
    Car* t = shown_car();
    if (!t) return;
    // Selecting the fitted rim again restores its texture; the lines after it drop any offer that
    // this call raised.
    UpdateWheels(t->rimId);
    VehicleShowUpdate();
    set_shown(rimPurchaseButton, false);
    testRim = 0;
    offered_[static_cast<std::size_t>(Kind::Rim)] = false;
    show_play();
}

// Repaints directly instead of calling UpdateDecal, since having no decal fitted means going back
// to the paint. A decalId outside the list is logged and treated the same way.
void VehicleSelection::CancelDecalPurchase() {
    Car* t = shown_car();
    if (!t) return;
    set_shown(decalPurchaseButton, false);
    const bool decal = t->decalId != 0 && in_range(t->decals, t->decalId);
    if (t->decalId != 0 && !decal) warn(t->name + " has no decal " + std::to_string(t->decalId));
    if (!decal && !in_range(t->colors, t->colorId))
        warn(t->name + " has no colour " + std::to_string(t->colorId));
    // Goes through the whole list because UpdateDecal textured the whole list. If neither the
    // decal nor the colour id is valid, the bodies keep their present look.
    for (auto& m : carMats) {
        if (!m) continue;
        if (decal) {
            m->main_texture = t->decals[static_cast<std::size_t>(t->decalId)].texture;
        } else if (in_range(t->colors, t->colorId)) {
            m->main_texture.clear();
            m->color = t->colors[static_cast<std::size_t>(t->colorId)].color;
        }
    }
    VehicleShowUpdate();
    testDecal = 0;
    offered_[static_cast<std::size_t>(Kind::Decal)] = false;
    show_play();
}

void VehicleSelection::CancelBoardPurchase() {
    Car* t = shown_car();
    if (!t) return;
    std::vector<GameObject*>* lists[] = {&roofBoardsCar1, &roofBoardsCar2, &roofBoardsCar3,
                                         &roofBoardsCar4};
    for (auto* list : lists)
        for (std::size_t i = 0; i < 4 && i < list->size(); ++i)
            if ((*list)[i]) (*list)[i]->set_active(false);
    VehicleShowUpdate();
    // The fitted position of the taxi on show is switched on in all four lists. Another taxi's
    // list is set to its own signId by SetupVehicleData when that taxi is stepped to.
    for (auto* list : lists)
        if (in_range(*list, t->signId) && (*list)[static_cast<std::size_t>(t->signId)])
            (*list)[static_cast<std::size_t>(t->signId)]->set_active(true);
    set_shown(boardPurchaseButton, false);
    testBoard = 0;
    offered_[static_cast<std::size_t>(Kind::Board)] = false;
    show_play();
}

}  // namespace fl
