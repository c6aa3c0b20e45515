/*
 * Exercises the taxi showroom: browsing, previewing and buying parts, cancelling, saving on
 * leaving and loading a stored catalogue. A preview changes the materials or boards on show and,
 * for an unowned part, puts it on offer; buying or choosing an owned part writes its id into the
 * shared catalogue. Tests call the component directly where a button would refuse the press, then
 * compare the component, catalogue, log and save file. Catalogue values a test wants on opening
 * must be set before open(), which loads the scene and by default waits past the delayed set-up.
 */
#include <gtest/gtest.h>

#include "garage/float_text.hpp"
#include "garage/showroom_fixture.hpp"
#include "state/pref_keys.hpp"

namespace fl::test {
namespace {

using Kind = VehicleSelection::Kind;

class Showroom : public ShowroomFixture {};

TEST(FloatText, WholeNumbersShowWithoutDecimals) {
    EXPECT_EQ(float_text(2500), "2500");
    EXPECT_EQ(float_text(0), "0");
    EXPECT_EQ(float_text(299.5f), "299.5");
    EXPECT_EQ(float_text(-20), "-20");
}

TEST_F(Showroom, OpensOnTheCatalogueTaxiAndPutsTheFullLookOnHalfASecondLater) {
    cat().currentVehicle = 3;
    car(3).purchased = true;
    car(3).decalId = 1;
    car(3).rimId = 2;
    car(3).signId = 3;
    // No settling time, so the checks that follow see the scene after its first two frames, before
    // the delayed set-up has run.
    open(0);
    EXPECT_EQ(vs().currentVehicle, 3);
    EXPECT_TRUE(vs().vehicles[3]->active_self());
    EXPECT_FALSE(vs().vehicles[0]->active_self());
    // Last taxi: next is off, previous keeps the state the scene gave it.
    EXPECT_FALSE(vs().nextButton->interactable);
    // Browsing back from taxi 3 has to stay possible, so reaching the last taxi may switch off
    // just the next button.
    EXPECT_TRUE(vs().previousButton->interactable);
    // At once only the paint; the decal, rims and board come with the delayed set-up.
    EXPECT_EQ(vs().carMats[3]->color, car(3).colors[0].color);
    EXPECT_TRUE(vs().carMats[3]->main_texture.empty());
    // Board 0 is still up although signId is 3; the swap belongs to the delayed set-up.
    EXPECT_TRUE(vs().roofBoardsCar4[0]->active_self());
    // 0.4 and then 0.2 seconds bracket the half-second delay: the log line must be missing after
    // the first step and present after the second.
    t.seconds(0.4);
    EXPECT_FALSE(t.logged("update Vehicle Data Car Load"));
    t.seconds(0.2);
    EXPECT_TRUE(t.logged("update Vehicle Data Car Load"));
    // Every body wears the decal of the shown taxi's position, from its own list.
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(vs().carMats[a]->main_texture, car(a).decals[1].texture);
        EXPECT_EQ(vs().carMats[a]->color, Color::white());
        // Rims follow a different rule from the decals above: all four wheel materials take the
        // texture from the taxi on show, rim 2 of car 3.
        EXPECT_EQ(vs().wheelsMats[a]->main_texture, car(3).rims[2].rimTexture);
    }
    EXPECT_TRUE(vs().roofBoardsCar4[3]->active_self());
    EXPECT_FALSE(vs().roofBoardsCar4[0]->active_self());
    EXPECT_TRUE(shown(vs().playButton));
    EXPECT_TRUE(vs().customizationPanel->active_self());
}

TEST_F(Showroom, BrowsingChoosesTheTaxiForPlayOwnedOrNot) {
    open();
    EXPECT_FALSE(vs().previousButton->interactable);
    ASSERT_TRUE(press("NextVehicle"));
    EXPECT_EQ(vs().currentVehicle, 1);
    // The catalogue follows the browsing even though taxi 1 is not owned. Buying is a separate
    // step that shows in the purchase button and the hidden play button.
    EXPECT_EQ(cat().currentVehicle, 1);
    EXPECT_TRUE(vs().previousButton->interactable);
    EXPECT_FALSE(shown(vs().playButton));
    EXPECT_FALSE(vs().customizationPanel->active_self());
    ASSERT_TRUE(shown(vs().purchaseButton));
    // Taxi 1 costs 2500 against a balance of 3000, so its button is live; the next taxi, at 5000,
    // switches it off.
    EXPECT_EQ(vs().vehiclePriceText->text, "2500");
    EXPECT_EQ(vs().currentCoinsText->text, "3000");
    EXPECT_TRUE(vs().purchaseButton->interactable);
    ASSERT_TRUE(press("NextVehicle"));  // 5000: more than the balance
    EXPECT_FALSE(vs().purchaseButton->interactable);
    ASSERT_TRUE(press("PreviousVehicle"));
    ASSERT_TRUE(press("PreviousVehicle"));
    EXPECT_EQ(cat().currentVehicle, 0);
    EXPECT_TRUE(shown(vs().playButton));
    // Leaving on an unowned taxi leaves it chosen, and the quit saves it so.
    ASSERT_TRUE(press("NextVehicle"));
    t->quit();
    // The quit takes a frame to run its steps, and the file can be read after that.
    t.frames(1);
    EXPECT_EQ(saved().currentVehicle, 1);
}

TEST_F(Showroom, BuyingATaxiChargesOnceSavesAtOnceAndRefusesWhatTheBalanceMissesOrOwns) {
    open();
    press("NextVehicle");
    // Written straight into the component, so going to the next taxi and back is needed for the
    // purchase button to be judged against the new balance. 2500 - 2500 = 0 is accepted.
    vs().currentCoins = 2500;  // exactly the price
    press("NextVehicle");
    press("PreviousVehicle");
    ASSERT_TRUE(vs().purchaseButton->interactable);
    ASSERT_TRUE(press("PurchaseVehicle"));
    EXPECT_TRUE(car(1).purchased);
    EXPECT_EQ(vs().currentCoins, 0);
    EXPECT_TRUE(shown(vs().playButton));
    EXPECT_FALSE(shown(vs().purchaseButton));
    // No quit has happened yet, so the file can only come from the purchase itself.
    ASSERT_TRUE(saved_exists());
    EXPECT_TRUE(saved().carCountPurchase[1]);

    // A stale or scripted press: never twice, never below zero.
    vs().PurchaseVehicle();
    // The first direct call meets a taxi already owned. The second, after moving to taxi 2, meets
    // one that is not owned with a balance of 0. Calling the method goes past the button, so the
    // refusal has to come from PurchaseVehicle.
    EXPECT_EQ(vs().currentCoins, 0);
    press("NextVehicle");
    vs().PurchaseVehicle();
    EXPECT_FALSE(car(2).purchased);
    EXPECT_EQ(vs().currentCoins, 0);
    EXPECT_TRUE(t.logged("not enough balance"));
}

// One row per part kind: preview an unowned part, buy it, and preview an owned one.
struct KindCase {
    // Member pointers let one test body run over the four kinds: the methods to call, the widgets
    // to read and the id field that records the fitted part. The last two functions read price and
    // ownership from the catalogue, where each kind has its own list and colours name their price
    // field differently. A new kind needs a row with every field filled in.
    const char* name;
    Kind kind;
    // Index of the part to buy. It must be one that is not owned at the start, so 0 will not do:
    // the test previews 0 afterwards as the owned part.
    int part;
    void (VehicleSelection::*preview)(std::int32_t);
    void (VehicleSelection::*purchase)();
    Button* VehicleSelection::*button;
    Text* VehicleSelection::*price;
    std::int32_t Car::*fitted;
    float (*price_of)(const Car&, int);
    bool (*owned)(const Car&, int);
};
// Rows run in this order on one open showroom, so purchases from earlier rows are still in place
// for later ones. Colour comes before decal, and this matters because previewing a colour takes a
// fitted decal off.
const KindCase kKinds[] = {
    {"colour", Kind::Color, 2, &VehicleSelection::UpdateVehicleColor,
     &VehicleSelection::PurchaseColor, &VehicleSelection::colorPurchaseButton,
     &VehicleSelection::colorPrice, &Car::colorId,
     [](const Car& c, int i) { return c.colors[static_cast<std::size_t>(i)].colorPrice; },
     [](const Car& c, int i) { return c.colors[static_cast<std::size_t>(i)].purchased; }},
    {"rim", Kind::Rim, 1, &VehicleSelection::UpdateWheels, &VehicleSelection::PurchaseRim,
     &VehicleSelection::rimPurchaseButton, &VehicleSelection::rimPriceText, &Car::rimId,
     [](const Car& c, int i) { return c.rims[static_cast<std::size_t>(i)].price; },
     [](const Car& c, int i) { return c.rims[static_cast<std::size_t>(i)].purchased; }},
    {"decal", Kind::Decal, 2, &VehicleSelection::UpdateDecal, &VehicleSelection::PurchaseDecal,
     &VehicleSelection::decalPurchaseButton, &VehicleSelection::decalPriceText, &Car::decalId,
     [](const Car& c, int i) { return c.decals[static_cast<std::size_t>(i)].price; },
     [](const Car& c, int i) { return c.decals[static_cast<std::size_t>(i)].purchased; }},
    {"board", Kind::Board, 3, &VehicleSelection::UpdateBoard, &VehicleSelection::PurchaseBoard,
     &VehicleSelection::boardPurchaseButton, &VehicleSelection::boardPriceText, &Car::signId,
     [](const Car& c, int i) { return c.roofBoards[static_cast<std::size_t>(i)].price; },
     [](const Car& c, int i) { return c.roofBoards[static_cast<std::size_t>(i)].purchased; }},
};

// Runs each kind through the full cycle: preview, offer, purchase, then a return to part 0. A
// preview of an unowned part must leave the fitted id alone, and the purchase is what writes it.
TEST_F(Showroom, EveryPartKindPreviewsOffersBuysAndFits) {
    open();
    for (const KindCase& k : kKinds) {
        SCOPED_TRACE(k.name);
        VehicleSelection& v = vs();
        Car& c = car(0);
        const float price = k.price_of(c, k.part);
        // Sets the balance to the price itself, so the purchase must be allowed and must end at
        // exactly 0.
        v.currentCoins = price;  // exactly enough
        (v.*k.preview)(k.part);
        EXPECT_TRUE(shown(v.*k.button));
        EXPECT_TRUE((v.*k.button)->interactable);
        EXPECT_EQ((v.*k.price)->text, float_text(price));
        EXPECT_FALSE(shown(v.playButton));
        EXPECT_TRUE(v.offering(k.kind));
        // The part can be seen on the taxi by now, but the catalogue still holds the old id until
        // it is bought.
        EXPECT_NE(c.*k.fitted, k.part);
        (v.*k.purchase)();
        EXPECT_TRUE(k.owned(c, k.part));
        EXPECT_EQ(c.*k.fitted, k.part);
        EXPECT_EQ(v.currentCoins, 0);
        EXPECT_FALSE(shown(v.*k.button));
        EXPECT_TRUE(shown(v.playButton));
        // Bought parts reach the file at once.
        EXPECT_EQ(saved().car1ColorPurchase[2], c.colors[2].purchased);
        // Previewing an owned part fits it at once, with no offer.
        (v.*k.preview)(0);
        // Part 0 is owned, so the preview writes the id straight away and play stays available.
        EXPECT_EQ(c.*k.fitted, 0);
        EXPECT_FALSE(shown(v.*k.button));
        EXPECT_TRUE(shown(v.playButton));
    }
    // Read again after the loop to show that the purchases of the other three kinds ended up
    // together in one file.
    const SaveData s = saved();
    EXPECT_TRUE(s.car1RimPurchase[1]);
    EXPECT_TRUE(s.car1DecalPurchase[2]);
    EXPECT_TRUE(s.car1BoardPurchase[3]);
}

TEST_F(Showroom, AColourTakesTheDecalOffForGoodAndItsCancelPutsOnlyTheColourBack) {
    // Owned and fitted before the showroom opens, so the delayed set-up puts the decal on the
    // body.
    car(0).decals[1].purchased = true;
    car(0).decalId = 1;
    open();
    ASSERT_EQ(vs().carMats[0]->main_texture, car(0).decals[1].texture);
    // With a decal fitted and no colour previewed, cancelling the colour changes nothing.
    vs().colorPurchaseButton->object().set_active(true);
    // Sets up an offer by hand without previewing a colour. The cancel must leave the button,
    // testColor and the decal as they are, because the body is wearing the decal and not a
    // previewed paint.
    vs().testColor = 3;
    press("CancelColorPurchase");
    EXPECT_TRUE(vs().colorPurchaseButton->object().active_self());
    EXPECT_EQ(vs().testColor, 3);
    EXPECT_EQ(car(0).decalId, 1);
    // Takes the forced button away again so the real preview below starts from a clean state.
    vs().colorPurchaseButton->object().set_active(false);

    vs().UpdateVehicleColor(3);
    // The decal id is cleared by the preview itself, before colour 3 has been bought.
    EXPECT_EQ(car(0).decalId, 0);
    EXPECT_TRUE(vs().carMats[0]->main_texture.empty());
    EXPECT_EQ(vs().carMats[0]->color, car(0).colors[3].color);
    vs().CancelColorPurchase();
    EXPECT_EQ(vs().carMats[0]->color, car(0).colors[0].color);
    // Cancelling returns to colour 0 but does not bring the decal back; the id and the texture
    // both stay cleared.
    EXPECT_EQ(car(0).decalId, 0);
    EXPECT_TRUE(vs().carMats[0]->main_texture.empty());
    EXPECT_EQ(vs().testColor, 0);
    EXPECT_FALSE(shown(vs().colorPurchaseButton));
}

TEST_F(Showroom, ADecalDressesEveryTaxiAPaintOnlyTheOneOnShow) {
    open();
    // Remembered so the check can show that painting taxi 0 leaves the body of taxi 1 untouched.
    const Color before = vs().carMats[1]->color;
    vs().UpdateVehicleColor(4);
    EXPECT_EQ(vs().carMats[0]->color, car(0).colors[4].color);
    EXPECT_EQ(vs().carMats[1]->color, before);
    vs().UpdateDecal(2);
    // Here each body takes the texture from car(0), the taxi on show, whereas the delayed set-up
    // reads the texture from each taxi's own list. The white colour replaces the paint set just
    // above.
    for (int a = 0; a < 4; ++a) {
        EXPECT_EQ(vs().carMats[a]->main_texture, car(0).decals[2].texture);
        EXPECT_EQ(vs().carMats[a]->color, Color::white());
    }
}

TEST_F(Showroom, APurchaseAfterACancelNeverChargesForWhatIsOwned) {
    open();
    vs().UpdateVehicleColor(2);
    vs().CancelColorPurchase();  // testColor back to 0, the free colour
    const float coins = vs().currentCoins;
    // With no preview open the purchase methods act on part 0 of their kind, which is owned. Each
    // must refuse without touching the balance.
    for (auto buy : {&VehicleSelection::PurchaseColor, &VehicleSelection::PurchaseRim,
                     &VehicleSelection::PurchaseDecal, &VehicleSelection::PurchaseBoard})
        (vs().*buy)();
    EXPECT_EQ(vs().currentCoins, coins);
    EXPECT_TRUE(t.logged("owned already"));
    // Too little balance: refused, nothing owned, never negative.
    vs().currentCoins = 100;
    // Rim 3 costs more than 100. The button is switched off, and the direct call that follows
    // shows that PurchaseRim checks the balance for itself.
    vs().UpdateWheels(3);
    EXPECT_FALSE(vs().rimPurchaseButton->interactable);
    vs().PurchaseRim();
    EXPECT_FALSE(car(0).rims[3].purchased);
    EXPECT_EQ(vs().currentCoins, 100);
}

// Offers are tracked per kind and can overlap, and play returns once none is left. Here rim 2 and
// board 1 are both on offer; cancelling the board leaves the rim, fitting colour 0 does not clear
// it, and cancelling the rim finally shows play.
TEST_F(Showroom, PlayStaysHiddenWhileAnyKindPreviewsAnUnownedPart) {
    open();
    vs().UpdateWheels(2);
    vs().UpdateBoard(1);
    ASSERT_FALSE(shown(vs().playButton));
    vs().CancelBoardPurchase();  // the rim is still on offer
    EXPECT_FALSE(shown(vs().playButton));
    EXPECT_FALSE(vs().offering(Kind::Board));
    EXPECT_TRUE(vs().offering(Kind::Rim));
    vs().UpdateVehicleColor(0);  // an owned colour fits, but the rim still is not owned
    EXPECT_FALSE(shown(vs().playButton));
    vs().CancelWheelsPurchase();
    EXPECT_TRUE(shown(vs().playButton));
    EXPECT_EQ(vs().testRim, 0);
    EXPECT_EQ(vs().wheelsMats[0]->main_texture, car(0).rims[0].rimTexture);
}

TEST_F(Showroom, OutOfRangeCallsLogAndDoNothing) {
    open();
    // A full copy, so the comparison at the end covers the whole catalogue and not just the fields
    // these calls might touch.
    const CarData before = cat();
    vs().UpdateVehicleColor(99);
    vs().UpdateWheels(-1);
    // Decals run from 0 to 2 and boards from 0 to 3, so 3 and 4 are the first indices past the
    // end.
    vs().UpdateDecal(3);
    vs().UpdateBoard(4);
    vs().PreviousVehicle();
    // Starting from taxi 0, three of the six calls reach taxi 3 and the other three are refused
    // and logged.
    for (int i = 0; i < 6; ++i) vs().NextVehicle();
    EXPECT_EQ(vs().currentVehicle, 3);
    EXPECT_EQ(cat().currentVehicle, 3);
    // Browsing is meant to change this field, so it is put back before the catalogues are
    // compared.
    cat().currentVehicle = before.currentVehicle;
    EXPECT_EQ(cat(), before);
    EXPECT_TRUE(t.logged("has no colour 99"));
    EXPECT_TRUE(t.logged("no taxi after 3"));
    EXPECT_TRUE(t.logged("no taxi before 0"));
}

TEST_F(Showroom, QuitUndoesPreviewsBeforeSaving) {
    open();
    // Three kinds previewed at once, none of them bought, so the quit has several offers to undo
    // before it writes the file.
    vs().UpdateVehicleColor(1);
    vs().UpdateWheels(2);
    vs().UpdateBoard(3);
    t->quit();
    t.frames(1);
    const SaveData s = saved();
    EXPECT_EQ(s.carColorIds[0], 0);
    EXPECT_EQ(s.carRimIds[0], 0);
    EXPECT_EQ(s.carSignIds[0], 0);
    EXPECT_FALSE(s.car1ColorPurchase[1]);
    // The component is reset as well as the file: the previewed ids return to 0 and the boards
    // swap back.
    EXPECT_EQ(vs().testColor, 0);
    EXPECT_EQ(vs().testRim, 0);
    EXPECT_TRUE(vs().roofBoardsCar1[0]->active_self());
    EXPECT_FALSE(vs().roofBoardsCar1[3]->active_self());
    // The teardown after the quit steps leaves no save manager behind and no second save.
    const std::string path = save_path();
    // Deleting the file first makes a second save visible, since anything found here after the
    // runtime is gone must have been written during teardown.
    std::filesystem::remove(path);
    t.rt.reset();
    EXPECT_EQ(SaveLoad::instance, nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Play and back leave through the quit steps, so a phone that never sends a quit keeps
// what the showroom did.
TEST_F(Showroom, PlayAndBackSaveFromTheButtonAndGoWhereTheLevelNumberSays) {
    // Play reaches Gameplay at level 4 but returns to the menu at 0 and at 11. Back goes to the
    // menu even at level 4, where play would have started the level.
    const struct {
        const char* handler;
        int level;
        const char* scene;
    } cases[] = {{"play", 0, "mainmenu"},
                 {"play", 4, "Gameplay"},
                 {"play", 11, "mainmenu"},
                 {"back", 4, "mainmenu"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.handler) + " at level " + std::to_string(c.level));
        t->prefs().set_int(std::string(keys::kLevelNumber), c.level);
        open();
        // Colour 2 is previewed and not bought, so the saved colour id must come out as 0 again.
        vs().UpdateVehicleColor(2);
        ASSERT_FALSE(shown(vs().playButton));
        // The preview has hidden play, and press() would do nothing on a hidden button.
        vs().playButton->object().set_active(true);  // a stale press
        // Removed just before the press, so finding the file afterwards proves that this press
        // wrote it.
        std::filesystem::remove(save_path());
        ASSERT_TRUE(press(c.handler));
        t.frames(1);
        EXPECT_EQ(t->scenes().active_name(), c.scene);
        ASSERT_TRUE(saved_exists());
        EXPECT_EQ(saved().carColorIds[0], 0);
        EXPECT_EQ(car(0).colorId, 0);
    }
}

TEST_F(Showroom, ARunStartedHereReadsTheSavedCatalogueFromTheFirstStep) {
    // Placed in the data folder before the scene loads, because the catalogue is read during the
    // first steps.
    std::filesystem::copy_file(std::string(FARELINE_TEST_DATA) + "/savefile/four_taxis.dat",
                               save_path());
    // Loads by hand instead of through open(), which runs two frames together and would hide the
    // state between them.
    t->scenes().load(kShowroomScene);
    t.frames(1);
    // Not yet awake: the save manager loads first.
    EXPECT_FALSE(t->find_component<VehicleSelection>(true)->object().active_self());
    t.frames(1);
    EXPECT_TRUE(t.logged("Loaded"));
    // The stored choice of 2 must reach the catalogue first and then the component, which takes
    // its taxi from there when it wakes.
    EXPECT_EQ(cat().currentVehicle, 2);
    EXPECT_EQ(vs().currentVehicle, 2);
    EXPECT_TRUE(vs().vehicles[2]->active_self());
}

}  // namespace
}  // namespace fl::test
