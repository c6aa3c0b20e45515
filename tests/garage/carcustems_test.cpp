/*
 * Plays through the car customiser inside the main menu scene: choosing paint, rims, decals and
 * signs, buying them and closing the panels. A choice dresses the car at once and decides whether
 * the select or the purchase button shows, while a purchase checks TotalCash and stores 1 under a
 * key built from car and part. Tests read the outcome from the preferences, the menu labels and
 * the materials on the car objects. A category panel has to be opened before its choices are
 * pressed, and closed with closecoloer(3) or its own close handler before the next one.
 */
#include <gtest/gtest.h>

#include "engine/mesh_renderer.hpp"
#include "engine/part_picture.hpp"
#include "engine/text.hpp"
#include "frontend/menu_fixture.hpp"

namespace fl::testing {
namespace {

// The customiser as the menu scene wires it, on an owned car in the garage.
class CustomiserTest : public MenuFixture {
  protected:
    void SetUp() override { enter(); }
    // Also called a second time by the test of a repeat visit. The ownership keys are written
    // after the menu has opened, so stepping to the next car and back makes it show a car again
    // with those keys in place.
    void enter() {
        open("mainmenu");
        press("play");
        for (int c = 1; c <= 4; ++c) prefs().set_int(keys::player_key(c), 1);
        press("nextCar");
        press("previousCar");
    }
    // Steps forward only, so going from car 3 to car 1 relies on nextCar wrapping past the last
    // car. A failed ASSERT here returns from this helper and marks the test failed, but the
    // calling test runs on.
    void go_to_car(int c) {
        for (int i = 0; i < 4 && menu().currentCar != c; ++i) press("nextCar");
        ASSERT_EQ(menu().currentCar, c);
    }
    carcustems& g() { return garage(); }
    bool select_shown() { return g().selectBtn->active_in_hierarchy(); }
    bool purchase_shown() { return g().purchaseBtn->active_in_hierarchy(); }
    Material& body(int c) { return *g().carMaterials[static_cast<std::size_t>(c)]; }
    GameObject* car(int c) { return g().Cars[static_cast<std::size_t>(c)]; }
    // Reads the material from the renderer on the car rather than from carMaterials, so it shows
    // what the car really wears.
    Material& rendered_body(int c) {
        return *car(c)->find_child("Body")->get<MeshRenderer>()->shared_material();
    }
    Material& rendered_wheel(int c) {
        return *car(c)
                    ->find_child("Wheel")
                    ->find_child("Rim")
                    ->get<MeshRenderer>()
                    ->shared_material();
    }
};

TEST_F(CustomiserTest, FactoryPaintIsFreeAndAlwaysUsable) {
    ASSERT_TRUE(press("colour"));
    // Raised by hand so the later choice of a usable paint can be seen to take it down.
    g().purchaseWarning->set_active(true);
    ASSERT_TRUE(press("ChooseColor(2)"));
    EXPECT_FALSE(select_shown());
    EXPECT_TRUE(purchase_shown());
    EXPECT_EQ(menu().Text1->text, "2000");
    ASSERT_TRUE(press("ChooseColor(0)"));
    EXPECT_TRUE(select_shown());
    EXPECT_FALSE(purchase_shown());
    EXPECT_FALSE(g().purchaseWarning->active_self());
    EXPECT_EQ(menu().Text1->text, "0");
    // Paint 0 counts as owned without any stored key; its key would end in 1, since part numbers
    // in keys are the choice plus one.
    EXPECT_FALSE(prefs().has_key(keys::mterial_key(0, 1)));
}

TEST_F(CustomiserTest, FreeWheelsAndSignStillHaveToBeBought) {
    prefs().set_int("TotalCash", 300);
    const struct {
        const char* category;
        const char* choice;
        std::string key;
    } cases[] = {{"rims", "ChooseWheels(0)", keys::texture_key(0, 1)},
                 {"signs", "ChooseSigns(0)", keys::sign_key(0, 1)}};
    // Unlike paint 0, choice 0 here offers the purchase button although its price is 0. Buying it
    // leaves the cash at 300 and writes the key, and that key is what brings up the select button.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        ASSERT_TRUE(press(c.category));
        ASSERT_TRUE(press(c.choice));
        EXPECT_EQ(menu().Text1->text, "0");
        EXPECT_TRUE(purchase_shown());
        EXPECT_FALSE(select_shown());
        ASSERT_TRUE(press("carcustems.purchaseCar"));
        EXPECT_EQ(pref("TotalCash"), 300);
        EXPECT_EQ(pref(c.key), 1);
        EXPECT_TRUE(select_shown());
        EXPECT_FALSE(purchase_shown());
        press("closecoloer(3)");
    }
}

// Ownership is an exact match with 1, not a test for non-zero: 2 and -1 both leave the part for
// sale. ChooseWheels(2) reads texture_key(0, 3), one above the choice.
TEST_F(CustomiserTest, OnlyAStoredOneCountsAsBought) {
    const struct {
        int stored;
        bool owned;
    } cases[] = {{1, true}, {2, false}, {-1, false}};
    press("rims");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs().set_int(keys::texture_key(0, 3), c.stored);
        ASSERT_TRUE(press("ChooseWheels(2)"));
        EXPECT_EQ(select_shown(), c.owned);
        EXPECT_EQ(purchase_shown(), !c.owned);
    }
}

TEST_F(CustomiserTest, CashAtThePriceBuysAndOneShortWarns) {
    // Paint 2 costs 2000. With 1999 the purchase raises the warning and leaves both the cash and
    // the key alone; with 2000 it goes through and leaves exactly 0.
    prefs().set_int("TotalCash", 1999);
    press("colour");
    press("ChooseColor(2)");
    ASSERT_TRUE(press("carcustems.purchaseCar"));
    EXPECT_TRUE(g().purchaseWarning->active_self());
    EXPECT_TRUE(purchase_shown());
    EXPECT_EQ(pref("TotalCash"), 1999);
    EXPECT_FALSE(prefs().has_key(keys::mterial_key(0, 3)));
    ASSERT_TRUE(press("carcustems.closePurchaseWarning"));
    EXPECT_FALSE(g().purchaseWarning->active_self());

    // The same paint is still chosen, so the balance is the one thing that differs from the
    // refused attempt.
    prefs().set_int("TotalCash", 2000);
    ASSERT_TRUE(press("carcustems.purchaseCar"));
    EXPECT_EQ(pref("TotalCash"), 0);
    EXPECT_EQ(menu().coin_collect->text, "0");
    EXPECT_EQ(pref(keys::mterial_key(0, 3)), 1);
    EXPECT_TRUE(select_shown());
    EXPECT_FALSE(purchase_shown());
}

TEST_F(CustomiserTest, OwnershipKeysFollowTheCarOnShow) {
    // Covers the whole table, whose prices add up to 34500, so no row can fail for lack of money.
    prefs().set_int("TotalCash", 100000);
    // Keys hold the car number followed by the part number. Paint, rims and signs use choice + 1:
    // car 3 with ChooseColor(4) gives Mterial35. Decals are numbered on across the cars, two to a
    // car, as car * 2 + choice + 1: car 1 with ChooseDecal(1) gives 1 * 2 + 1 + 1 = 4, so
    // Decals14, and car 3 gives Decals38.
    const struct {
        int car;
        const char* category;
        const char* choice;
        const char* key;
        int price;
    } cases[] = {
        {0, "colour", "ChooseColor(1)", "Mterial02", 1500},
        {3, "colour", "ChooseColor(4)", "Mterial35", 4000},
        {1, "rims", "ChooseWheels(3)", "Texture14", 2500},
        {0, "decals", "ChooseDecal(0)", "Decals01", 4000},
        {1, "decals", "ChooseDecal(1)", "Decals14", 5000},
        {2, "decals", "ChooseDecal(0)", "Decals25", 4000},
        {2, "decals", "ChooseDecal(1)", "Decals26", 5000},
        {3, "decals", "ChooseDecal(1)", "Decals38", 5000},
        {2, "signs", "ChooseSigns(3)", "Sign24", 3500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        go_to_car(c.car);
        ASSERT_TRUE(press(c.category));
        ASSERT_TRUE(press(c.choice));
        EXPECT_EQ(menu().Text1->text, std::to_string(c.price));
        // Taken afresh on each row because earlier purchases have already lowered the balance.
        int before = pref("TotalCash");
        ASSERT_TRUE(press("carcustems.purchaseCar"));
        EXPECT_EQ(pref(c.key), 1);
        EXPECT_EQ(pref("TotalCash"), before - c.price);
        // Bought once, it shows as owned when chosen again.
        ASSERT_TRUE(press(c.choice));
        EXPECT_TRUE(select_shown());
        EXPECT_FALSE(purchase_shown());
        // Closes the open category so the next row can change cars and open its own.
        press("closecoloer(3)");
    }
}

TEST_F(CustomiserTest, ChoicesDressTheDisplayCar) {
    go_to_car(2);
    press("colour");
    press("ChooseColor(3)");
    EXPECT_EQ(rendered_body(2).color, g().colorsMaterial[3]->color);
    // Body materials belong to one car each, so painting car 2 must leave car 1 alone.
    EXPECT_NE(rendered_body(1).color, g().colorsMaterial[3]->color);

    press("closecoloer(3)");
    press("rims");
    press("ChooseWheels(2)");
    EXPECT_EQ(rendered_wheel(2).main_texture, g()._wheelstextures[2]);
    EXPECT_EQ(rendered_wheel(0).main_texture, g()._wheelstextures[2]);  // one wheel material

    press("closecoloer(3)");
    press("decals");
    press("ChooseDecal(1)");
    // Decal materials lie in one list, two to a car, so the second decal of car 2 sits at 2 * 2 +
    // 1 = 5. Its colour is taken over along with its texture, which replaces the paint chosen
    // above.
    EXPECT_EQ(rendered_body(2).main_texture, g().DecalTextures[5]->main_texture);
    EXPECT_EQ(rendered_body(2).color, g().DecalTextures[5]->color);

    press("closecoloer(3)");
    press("signs");
    press("ChooseSigns(2)");
    // The four sign boards are the first four children of the car, in choice order, and exactly
    // one of them may be active. Moving these children would break both this check and the sign
    // pictures.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(car(2)->child(i)->active_self(), i == 2) << i;
    EXPECT_EQ(pref("Currentsing_"), 2);
}

TEST_F(CustomiserTest, ClosingPaintAndSignShowsTheDefaultsWheelsAndDecalStay) {
    press("colour");
    press("ChooseColor(4)");
    // Closing the paint panel puts paint 0 back on the car and restores the browsing controls, yet
    // the stored choice stays 4. What the car shows and what is remembered differ from here on.
    ASSERT_TRUE(press("carcustems.colurclose"));
    EXPECT_EQ(body(0).color, g().colorsMaterial[0]->color);
    EXPECT_TRUE(menu().LEFT->active_self());
    EXPECT_TRUE(menu().RIGHT->active_self());
    EXPECT_TRUE(menu().selectBtn->active_self());
    EXPECT_FALSE(menu().colorpanel->active_self());
    EXPECT_FALSE(carcustems::colors);
    EXPECT_EQ(pref(keys::current_material_key(0)), 4);  // still the remembered choice

    press("signs");
    press("ChooseSigns(3)");
    press("carcustems.signclose");
    // Closing the sign panel brings board 0 back, whichever board was being tried on.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(car(0)->child(i)->active_self(), i == 0) << i;

    press("rims");
    press("ChooseWheels(4)");
    press("carcustems.rimclose");
    // No reset for rims: the shared wheel material keeps the texture of choice 4 after the panel
    // closes.
    EXPECT_EQ(g().wheelsTexture->main_texture, g()._wheelstextures[4]);

    press("decals");
    press("ChooseDecal(1)");
    press("carcustems.decalclose");
    // The decal stays on as well; for car 0 the second decal is at index 0 * 2 + 1 = 1.
    EXPECT_EQ(body(0).main_texture, g().DecalTextures[1]->main_texture);
}

TEST_F(CustomiserTest, TheChosenPaintComesBackOnTheNextVisitDecalsDoNot) {
    press("colour");
    press("ChooseColor(3)");  // not bought
    // The choice is remembered as soon as it is made, without a purchase, and that is why it can
    // return on the next visit.
    EXPECT_EQ(pref(keys::current_material_key(0)), 3);
    press("closecoloer(3)");
    press("decals");
    press("ChooseDecal(0)");
    mainmenu::ActiveCar = 2;  // left over from browsing before a level
    enter();
    // Both the index and the material are checked, since the paint has to be put on again and not
    // merely remembered. The empty texture that follows shows the decal was dropped.
    EXPECT_EQ(g().CurrentMaterial, 3);
    EXPECT_EQ(body(0).color, g().colorsMaterial[3]->color);
    EXPECT_EQ(body(0).main_texture, "");
    EXPECT_EQ(body(2).color, Color::rgb(240, 240, 235)) << "the menu resets the car first";
    // These flags are static and outlive the scene, so a flag left set by the first visit would
    // still be set in the second.
    EXPECT_FALSE(carcustems::colors || carcustems::wheeels || carcustems::decals ||
                 carcustems::signss);
}

TEST_F(CustomiserTest, AnIndexWithoutAPriceShowsNothingAndCannotBeBought) {
    prefs().set_int("TotalCash", 9000);
    // A sixth paint the price table does not know.
    g().colorsMaterial.push_back(make_material("Extra", Color::rgb(1, 2, 3)));
    press("colour");
    // A marker text, so the check below can tell that ChooseColor wrote to the label.
    menu().Text1->text = "unchanged";
    g().ChooseColor(5);
    // The material list alone decides what the car wears, so the sixth paint goes on although it
    // has no price.
    EXPECT_EQ(body(0).color, Color::rgb(1, 2, 3));
    EXPECT_EQ(menu().Text1->text, "0");  // the free factory paint was on before
    // Forced into view so the press reaches the purchase handler, which then has to refuse by
    // itself. Paint 5 would be stored under part number 6.
    g().purchaseBtn->set_active(true);
    ASSERT_TRUE(press("carcustems.purchaseCar"));
    EXPECT_EQ(pref("TotalCash"), 9000);
    EXPECT_FALSE(prefs().has_key(keys::mterial_key(0, 6)));
}

TEST_F(CustomiserTest, NothingIsChargedWhileNoCategoryIsOpen) {
    prefs().set_int("TotalCash", 5000);
    press("colour");
    press("ChooseColor(4)");
    press("carcustems.purchaseCar");
    ASSERT_EQ(pref("TotalCash"), 1000);
    menu().closecoloer(3);  // every flag cleared, last price 4000 still on record
    // Topped up above the recorded price of 4000, so the refusal below cannot come from the
    // balance.
    prefs().set_int("TotalCash", 5000);
    // Called directly, because a press would depend on the button being clickable with the panel
    // closed.
    g().purchaseCar();
    EXPECT_EQ(pref("TotalCash"), 5000);
}

// Each choice shows its part on the car on show, with the table's price or the owned mark.
TEST_F(CustomiserTest, ChoicesShowThePartOnTheCarOnShowWithItsPriceOrOwnedMark) {
    const auto picture = [&](const std::string& handler) {
        return button(handler)->object().find_child("Picture")->get<PartPicture>();
    };
    const auto price = [&](const std::string& handler) {
        return button(handler)->object().find_child("Price")->get<Text>()->text;
    };
    go_to_car(2);
    ASSERT_TRUE(press("rims"));
    // Steps a frame before reading, so the pictures and price labels have had a chance to follow
    // the press.
    frames(1);
    PartPicture* rim = picture("ChooseWheels(3)");
    ASSERT_NE(rim, nullptr);
    EXPECT_EQ(rim->subject.get(), car(2)->find_child("Wheel"));
    EXPECT_EQ(rim->with->main_texture, g()._wheelstextures[3]);
    EXPECT_EQ(price("ChooseWheels(3)"), "2500");
    // Exactly the price of rim 3, so the purchase succeeds with nothing left over.
    prefs().set_int("TotalCash", 2500);
    ASSERT_TRUE(press("ChooseWheels(3)"));
    ASSERT_TRUE(press("carcustems.purchaseCar"));
    frames(1);
    EXPECT_EQ(price("ChooseWheels(3)"), "OWNED");

    ASSERT_TRUE(press("closecoloer(3)"));
    ASSERT_TRUE(press("decals"));
    frames(1);
    PartPicture* decal = picture("ChooseDecal(1)");
    EXPECT_EQ(decal->subject.get(), car(2));
    // The picture shows the whole car with its body material swapped for the decal's, hence the
    // car itself as subject.
    EXPECT_EQ(decal->replace, g().carMaterials[2]);
    EXPECT_EQ(decal->with, g().DecalTextures[5]) << "car 2's second decal";
    EXPECT_EQ(price("ChooseDecal(1)"), "5000");
    ASSERT_TRUE(press("closecoloer(3)"));
    ASSERT_TRUE(press("signs"));
    frames(1);
    EXPECT_EQ(picture("ChooseSigns(2)")->subject.get(), car(2)->child(2));

    // Another car: its own pictures, its own purchases.
    ASSERT_TRUE(press("closecoloer(3)"));
    go_to_car(3);
    ASSERT_TRUE(press("rims"));
    frames(1);
    EXPECT_EQ(picture("ChooseWheels(3)")->subject.get(), car(3)->find_child("Wheel"));
    // Car 2 owns this rim by now, yet car 3 still shows the price, because ownership is stored per
    // car.
    EXPECT_EQ(price("ChooseWheels(3)"), "2500");
}

}  // namespace
}  // namespace fl::testing
