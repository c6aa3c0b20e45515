/*
 * Lets the player try, buy and select paint, wheels, decals and roof signs for the car in
 * mainmenu::ActiveCar. A Choose method applies the item to the model, records its index and calls
 * the matching status method, which notes the car, updates the price and shows either the select
 * or the purchase button. purchaseCar then uses the open category flag, the recorded index and the
 * noted car to charge and store ownership. The flags are static and set by mainmenu, so its rims,
 * decals, signs or colour must run before a price can be shown or paid.
 */
#include "garage/carcustems.hpp"

#include "engine/runtime.hpp"
#include "engine/text.hpp"
#include "frontend/mainmenu.hpp"
#include "frontend/missing_reference.hpp"
#include "state/pref_keys.hpp"

// Passes the field's spelling along for the log message when the reference is not wired.
#define ON(field) show(field, #field)
#define OFF(field) hide(field, #field)

namespace fl {

carcustems* carcustems::Instance = nullptr;
bool carcustems::colors = false;
bool carcustems::wheeels = false;
bool carcustems::decals = false;
bool carcustems::signss = false;

namespace {

template <std::size_t N>
std::int32_t lookup(const std::array<std::int32_t, N>& table, std::int32_t index,
                    const char* what) {
    // Throws instead of reading outside the table; showPrice then keeps its old text and
    // purchaseCar refuses the sale.
    if (index < 0 || static_cast<std::size_t>(index) >= N)
        throw MissingReference(std::string("no ") + what + " price for index " +
                               std::to_string(index));
    return table[static_cast<std::size_t>(index)];
}

std::int32_t car() {
    // Read afresh on each call, because the chooser may have moved to another car since the last
    // one.
    return mainmenu::ActiveCar;
}

mainmenu& menu() {
    // Throws when no menu is alive, which ends the calling handler with a logged message.
    return need(mainmenu::Instance, "mainmenu.Instance");
}

}  // namespace

template <class F>
void carcustems::handler(const char* name, F&& body) {
    run_handler(runtime().log(), "carcustems", name, std::forward<F>(body));
}

std::int32_t carcustems::decal_base(std::int32_t c) {
    // Decals lie in one list, two per car: cars 0 to 3 start at 0, 2, 4 and 6. Any other car falls
    // back to 0.
    return c >= 1 && c <= 3 ? 2 * c : 0;
}

void carcustems::awake() {
    Instance = this;
}

void carcustems::on_destroy() {
    // Leaves the pointer alone if a different instance has registered since.
    if (Instance == this) Instance = nullptr;
}

void carcustems::start() {
    handler("start", [&] {
        // The flags are static and would otherwise carry an open category over from an earlier
        // visit.
        colors = wheeels = decals = signss = false;
        ON(selectBtn);
        ON(purchaseBtn);
        std::int32_t v = runtime().prefs().get_int(keys::current_material_key(car()), 0);
        // Reapplies the paint last remembered for this car. The range check skips a stored number
        // that the material list does not hold.
        if (v >= 0 && static_cast<std::size_t>(v) < colorsMaterial.size()) ChooseColor(v);
        // Decals are not kept between visits: the bodies start plain.
        for (std::size_t i = 0; i < 4 && i < carMaterials.size(); ++i)
            if (carMaterials[i]) carMaterials[i]->main_texture.clear();
    });
}

MaterialPtr& carcustems::body_material() {
    std::int32_t c = car();
    // Checked by hand because the caller gets the shared pointer itself, not the material that
    // need would return.
    if (c < 0 || static_cast<std::size_t>(c) >= carMaterials.size() || !carMaterials[c])
        throw MissingReference("carMaterials[" + std::to_string(c) + "] is not wired");
    return carMaterials[static_cast<std::size_t>(c)];
}

GameObject& carcustems::car_model() {
    return need(Cars, car(), "Cars");
}

// Prices.

std::int32_t carcustems::_price() const {
    return lookup(colorPrices, CurrentMaterial, "colour");
}

std::int32_t carcustems::_priceWheels() const {
    return lookup(wheelPrices, CurrentTexture, "wheel");
}

std::int32_t carcustems::declasprice() const {
    // Currentdecal is an index into the whole list, while prices are per car: decal 5 on car 2 is
    // 5 - 4, price entry 1.
    return lookup(decalPrices, Currentdecal - decal_base(car()), "decal");
}

std::int32_t carcustems::signprice() const {
    return lookup(signPrices, Currentsing, "sign");
}

bool carcustems::open_category_price(std::int32_t& out) const {
    // Returns false and leaves out untouched when no category is open. An open category whose
    // index has no price throws instead, so callers must handle both outcomes.
    if (colors) {
        out = _price();
    } else if (wheeels) {
        out = _priceWheels();
    } else if (decals) {
        out = declasprice();
    } else if (signss) {
        out = signprice();
    } else {
        return false;
    }
    return true;
}

void carcustems::showPrice() {
    if (!colors && !wheeels && !decals && signss) runtime().log().info("Sign");
    try {
        std::int32_t p = 0;
        if (open_category_price(p)) need(Text1, "Text1").text = std::to_string(p);
    } catch (const std::exception&) {
        // No price for this index: the text keeps what it showed.
    }
}

// Status of the select and purchase buttons.

void carcustems::owned_status(const std::string& key) {
    // Shows exactly one of the two buttons. The key must be built just as purchaseCar builds it,
    // or a bought item would still be offered for sale.
    if (runtime().prefs().get_int(key) == keys::kBought) {
        ON(selectBtn);
        OFF(purchaseBtn);
    } else {
        OFF(selectBtn);
        ON(purchaseBtn);
    }
}

void carcustems::CurrentMaterialStatus() {
    // The car is noted here so that a later purchase is stored for the car whose status was shown.
    material_car_ = car();
    MyMaterialName = "Mterial" + std::to_string(material_car_);
    showPrice();
    runtime().log().info(MyMaterialName);
    if (CurrentMaterial == 0) {
        // The factory paint is always there.
        ON(selectBtn);
        OFF(purchaseWarning);
        OFF(purchaseBtn);
        return;
    }
    // Item numbers in the keys count from 1: paint 2 on car 1 is looked up as (1, 3).
    owned_status(keys::mterial_key(material_car_, CurrentMaterial + 1));
}

void carcustems::CurrentTetxureStatus() {
    texture_car_ = car();
    MyTextureNames = "Texture" + std::to_string(texture_car_);
    showPrice();
    // Wheel 0 has no shortcut like paint 0: its ownership is looked up too, as item 1.
    owned_status(keys::texture_key(texture_car_, CurrentTexture + 1));
}

void carcustems::CurrentDecalStatus() {
    decal_car_ = car();
    Mydecalsname = "Decals" + std::to_string(decal_car_);
    showPrice();
    // Uses the index into the whole list, not the per-car one: the second decal of car 2 is index
    // 5 and is stored as item 6.
    owned_status(keys::decals_key(decal_car_, Currentdecal + 1));
}

void carcustems::CurrentSignStatus() {
    sign_car_ = car();
    mysignname = "Sign" + std::to_string(sign_car_);
    runtime().log().info(mysignname);
    showPrice();
    owned_status(keys::sign_key(sign_car_, Currentsing + 1));
}

// Choices.

void carcustems::ChooseColor(std::int32_t x) {
    handler("ChooseColor", [&] {
        // This first part still works with the previous paint. For x >= 0, CurrentMaterialStatus
        // below sets the buttons again for the new one; a negative x keeps this result.
        if (CurrentMaterial != 0) {
            try {
                need(Text1, "Text1").text = std::to_string(_price());
            } catch (const std::exception&) {
            }
            OFF(selectBtn);
            ON(purchaseBtn);
        } else {
            need(Text1, "Text1").text = "0";
            ON(selectBtn);
            OFF(purchaseBtn);
        }
        if (x >= 0) {
            const Material& paint = need(colorsMaterial, x, "colorsMaterial");
            // Both lookups come before any change to CurrentMaterial, so a missing paint or body
            // leaves the old choice in force.
            body_material()->color = paint.color;
            CurrentMaterial = x;
            CurrentMaterialStatus();
            // Closes the panels of the other categories and leaves entry 0 alone.
            for (int i : {1, 2, 3}) need(specifpanels, i, "specifpanels").set_active(false);
        }
        // Remembered whether it is owned or not: the car shows it again next visit.
        runtime().prefs().set_int(keys::current_material_key(car()), x);
    });
}

void carcustems::ChooseWheels(std::int32_t x) {
    handler("ChooseWheels", [&] {
        if (x >= 0) {
            if (static_cast<std::size_t>(x) >= _wheelstextures.size())
                throw MissingReference("_wheelstextures[" + std::to_string(x) +
                                       "] is out of range");
            // There is a single wheel material, so the texture is set on it whatever the current
            // car is.
            need(wheelsTexture.get(), "wheelsTexture").main_texture =
                _wheelstextures[static_cast<std::size_t>(x)];
            CurrentTexture = x;
            CurrentTetxureStatus();
        }
        // Leaves entry 1 alone and also runs for a negative x, which changes no texture.
        for (int i : {0, 2, 3}) need(specifpanels, i, "specifpanels").set_active(false);
    });
}

void carcustems::ChooseDecal(std::int32_t x) {
    handler("ChooseDecal", [&] {
        // The button passes a per-car number: x = 1 on car 2 becomes 1 + 4 = 5 in the shared list.
        std::int32_t d = x + decal_base(car());
        if (x >= 0) {
            const Material& decal = need(DecalTextures, d, "DecalTextures");
            MaterialPtr& body = body_material();
            body->main_texture = decal.main_texture;
            // A decal brings its own colour, which replaces the paint on the body; CurrentMaterial
            // keeps its value.
            body->color = decal.color;
        }
        Currentdecal = d;
        CurrentDecalStatus();
    });
}

void carcustems::ChooseSigns(std::int32_t x) {
    handler("ChooseSigns", [&] {
        if (x == 0) {
            need(Text1, "Text1").text = "0";
            ON(selectBtn);
            OFF(purchaseBtn);
        }
        GameObject& model = car_model();
        // The first four children of the car model have to be its roof signs, in button order. All
        // are hidden first so that two never show together.
        for (std::size_t i = 0; i < 4; ++i) need(model.child(i), "roof sign").set_active(false);
        Currentsing = x;
        if (x < 0) throw MissingReference("roof sign " + std::to_string(x) + " does not exist");
        need(model.child(static_cast<std::size_t>(x)), "roof sign").set_active(true);
        CurrentSignStatus();
        auto& prefs = runtime().prefs();
        // Remembered as soon as it is tried on, whether or not it is owned.
        prefs.set_int(std::string(keys::kCurrentSign), x);
        runtime().log().info("Current Sign is " +
                             std::to_string(prefs.get_int(std::string(keys::kCurrentSign))));
    });
}

// Buying and selecting.

void carcustems::purchaseCar() {
    handler("purchaseCar", [&] {
        auto& prefs = runtime().prefs();
        std::int32_t cash = prefs.get_int(std::string(keys::kTotalCash));
        std::int32_t p = 0;
        try {
            if (!open_category_price(p)) {
                // Nothing is being edited, so there is nothing to pay for.
                runtime().log().warning("carcustems.purchaseCar: no category is open");
                return;
            }
        } catch (const MissingReference&) {
            return;  // an index with no price cannot be bought
        }
        // Assigned after the lookup has succeeded, so the field keeps its last value when there is
        // nothing to sell.
        price = p;
        // Equal cash is enough: 300 buys an item at 300 and leaves 0. On a shortage the notice
        // opens and nothing is stored.
        if (cash < price) {
            OFF(selectBtn);
            ON(purchaseBtn);
            ON(purchaseWarning);
            return;
        }
        prefs.set_int(std::string(keys::kTotalCash), cash - price);
        need(coin_collect, "coin_collect").text = std::to_string(cash - price);
        // Tests the flags in the same order as open_category_price, so the item marked as bought
        // is the one that was priced. The last branch can only be a sign, since having no category
        // returned earlier.
        if (colors) {
            prefs.set_int(keys::mterial_key(material_car_, CurrentMaterial + 1), keys::kBought);
        } else if (wheeels) {
            prefs.set_int(keys::texture_key(texture_car_, CurrentTexture + 1), keys::kBought);
        } else if (decals) {
            prefs.set_int(keys::decals_key(decal_car_, Currentdecal + 1), keys::kBought);
        } else {
            std::string key = keys::sign_key(sign_car_, Currentsing + 1);
            runtime().log().info(key);
            prefs.set_int(key, keys::kBought);
            runtime().log().info(std::to_string(prefs.get_int(keys::sign_key(sign_car_))));
        }
        ON(selectBtn);
        OFF(purchaseBtn);
    });
}

void carcustems::selectCar() {
    handler("selectCar", [&] {
        // A single key for the selected paint, separate from the per-car key that ChooseColor
        // writes.
        runtime().prefs().set_int(std::string(keys::kCurrentMaterial), CurrentMaterial);
        OpenLevelPanel();
    });
}

void carcustems::OpenLevelPanel() {
    // Has no handler of its own: a missing panel throws up to selectCar, which logs it.
    OFF(garagepanel);
    ON(levelPanell);
}

void carcustems::closePurchaseWarning() {
    handler("closePurchaseWarning", [&] { OFF(purchaseWarning); });
}

// Defaults and closing.

void carcustems::SetDefaultColor() {
    handler("SetDefaultColor", [&] {
        // Changes the body and the current index but not the remembered paint in the prefs, so
        // start can bring that back.
        body_material()->color = need(colorsMaterial, 0, "colorsMaterial").color;
        CurrentMaterial = 0;
        CurrentMaterialStatus();
    });
}

void carcustems::SetDefaultRim() {
    handler("SetDefaultRim", [&] {
        // Checked before element 0 is read, which an empty list does not have.
        if (_wheelstextures.empty()) throw MissingReference("_wheelstextures is empty");
        need(wheelsTexture.get(), "wheelsTexture").main_texture = _wheelstextures[0];
        CurrentTexture = 0;
        CurrentTetxureStatus();
    });
}

void carcustems::SetDefaultSign() {
    handler("SetDefaultSign", [&] {
        GameObject& model = car_model();
        // Resets the model alone; Currentsing and the stored sign keep their values.
        need(model.child(0), "roof sign").set_active(true);
        for (std::size_t i = 1; i < 4; ++i) need(model.child(i), "roof sign").set_active(false);
    });
}

void carcustems::colurclose() {
    handler("colurclose", [&] {
        OFF(colrpanle);
        OFF(selectBtn);
        OFF(purchaseBtn);
        show(menu().selectBtn, "mainmenu.selectBtn");
        // Runs in its own nested handler, so a failure in it is logged there and the arrows still
        // come back.
        SetDefaultColor();
        show(menu().LEFT, "mainmenu.LEFT");
        show(menu().RIGHT, "mainmenu.RIGHT");
    });
}

void carcustems::signclose() {
    handler("signclose", [&] {
        OFF(signpanl);
        OFF(selectBtn);
        OFF(purchaseBtn);
        show(menu().LEFT, "mainmenu.LEFT");
        show(menu().RIGHT, "mainmenu.RIGHT");
        // The car goes back to sign 0 when the panel closes, whichever one was being tried.
        SetDefaultSign();
        show(menu().selectBtn, "mainmenu.selectBtn");
    });
}

void carcustems::rimclose() {
    // Unlike the colour and sign panels, closing this one resets nothing: the chosen wheels stay
    // on. The category flags are not changed here either; mainmenu::closecoloer clears them.
    handler("rimclose", [&] {
        OFF(rimpampanel);
        OFF(selectBtn);
        OFF(purchaseBtn);
        show(menu().LEFT, "mainmenu.LEFT");
        show(menu().RIGHT, "mainmenu.RIGHT");
        show(menu().selectBtn, "mainmenu.selectBtn");
    });
}

void carcustems::decalclose() {
    // The tried decal stays on the body after closing, until another one is chosen or start clears
    // the textures.
    handler("decalclose", [&] {
        OFF(decalpanel);
        OFF(selectBtn);
        OFF(purchaseBtn);
        show(menu().LEFT, "mainmenu.LEFT");
        show(menu().RIGHT, "mainmenu.RIGHT");
        show(menu().selectBtn, "mainmenu.selectBtn");
    });
}

}  // namespace fl

#undef ON
#undef OFF
