/*
 * Checks the garage chooser by pressing its buttons and reading back the menu's objects, the
 * stored preferences and the static flags. SetUp loads the main menu and presses "play", which
 * leaves car 0 on show with nothing owned. Browsing refreshes price, ownership and customisation
 * state, so tests store a preference or buy first and then browse to see the effect. Ownership
 * keys count from 1 while car indices count from 0.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/image.hpp"
#include "engine/text.hpp"
#include "frontend/menu_fixture.hpp"
#include "scenes/handling_bars.hpp"

namespace fl::testing {
namespace {

class CarChooserTest : public MenuFixture {
  protected:
    void SetUp() override {
        open("mainmenu");
        press("play");
    }
    // Returns the index of the active car, or -1 when none is active. With several active it
    // records a failure and returns the last one.
    int car_on_show() {
        int shown = -1;
        for (std::size_t i = 0; i < menu().Cars.size(); ++i)
            if (menu().Cars[i]->active_self()) {
                // Runs before shown is overwritten: with cars 1 and 3 active, shown is already 1
                // when i reaches 3, and the check fails.
                EXPECT_EQ(shown, -1) << "more than one car on show";
                shown = static_cast<int>(i);
            }
        return shown;
    }
    bool customising() {
        bool all = true, none = true;
        // An interactable button clears none and a disabled one clears all, so a mixed row leaves
        // both false and fails below. An empty row leaves both true and counts as customisable.
        for (auto* b : menu().Customizebuttons) (b->interactable ? none : all) = false;
        EXPECT_TRUE(all || none) << "customisation buttons disagree";
        return all;
    }
};

TEST_F(CarChooserTest, ANewCarMustBeBoughtBeforeItCanBeCustomised) {
    // The old text proves that the press wrote the "0", rather than finding it there.
    menu().Text1->text = "stale";
    ASSERT_TRUE(press("nextCar"));
    EXPECT_EQ(car_on_show(), 1);
    EXPECT_EQ(mainmenu::ActiveCar, 1);
    EXPECT_EQ(menu().Text1->text, "0");
    EXPECT_TRUE(menu().purchaseBtn->active_self());
    EXPECT_FALSE(menu().selectBtn->active_self());
    EXPECT_FALSE(customising());
    EXPECT_FALSE(can_press("rims"));
}

TEST_F(CarChooserTest, OnlyAStoredOneCountsAsOwned) {
    const struct {
        int stored;
        bool owned;
    } cases[] = {{1, true}, {2, false}, {-1, false}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Stored before browsing, because the chooser reads ownership when a car comes on show.
        // The step back at the end returns to car 0, so the next case arrives at car 1 afresh.
        prefs().set_int(keys::player_key(2), c.stored);
        press("nextCar");  // car 1, key "Player2"
        EXPECT_EQ(customising(), c.owned);
        EXPECT_EQ(menu().selectBtn->active_self(), c.owned);
        EXPECT_EQ(menu().purchaseBtn->active_self(), !c.owned);
        press("previousCar");
    }
}

TEST_F(CarChooserTest, BuyingAFreeCarKeepsTheCashAndOpensCustomisingOnTheNextVisit) {
    // The second pass starts on the car the first one bought: pass one buys car 1, pass two moves
    // on to car 2, which is still unowned.
    for (int cash : {0, 700}) {
        SCOPED_TRACE(cash);
        prefs().set_int("TotalCash", cash);
        press("nextCar");
        int car = menu().currentCar;
        ASSERT_TRUE(press("purchaseCar"));
        EXPECT_EQ(pref("TotalCash"), cash);
        EXPECT_EQ(menu().coin_collect->text, std::to_string(cash));
        // Buying car 1 must set the key for 2, the same key the ownership test stores by hand.
        EXPECT_EQ(pref(keys::player_key(car + 1)), 1);
        EXPECT_TRUE(menu().selectBtn->active_self());
        EXPECT_FALSE(menu().purchaseBtn->active_self());
        EXPECT_FALSE(customising());  // unchanged until the next browse
        // Going away and back makes the chooser read the new ownership, which enables the
        // customisation buttons.
        press("nextCar");
        press("previousCar");
        EXPECT_EQ(menu().currentCar, car);
        EXPECT_TRUE(customising());
        EXPECT_TRUE(menu().selectBtn->active_self());
    }
}

TEST_F(CarChooserTest, BrowsingWrapsAroundAndHidesTheCustomisationPanels) {
    menu().colorpanel->set_active(true);
    menu().specbuy->set_active(true);
    // Stepping back from car 0 lands on 3, the last of four, and stepping forward from there lands
    // on 0. Two panels are opened by hand before each step, so both directions must close what
    // they find.
    ASSERT_TRUE(press("previousCar"));
    EXPECT_EQ(car_on_show(), 3);
    EXPECT_EQ(mainmenu::ActiveCar, 3);
    EXPECT_FALSE(menu().colorpanel->active_self());
    EXPECT_FALSE(menu().specbuy->active_self());
    menu().rimpanel->set_active(true);
    menu().specficstart->set_active(true);
    ASSERT_TRUE(press("nextCar"));
    EXPECT_EQ(car_on_show(), 0);
    EXPECT_FALSE(menu().rimpanel->active_self());
    EXPECT_FALSE(menu().specficstart->active_self());
}

TEST_F(CarChooserTest, SelectRecordsTheCarAndMovesOnToTheModes) {
    press("nextCar");
    press("nextCar");
    // The select button stays hidden for an unowned car, and press() does nothing on a button that
    // cannot be clicked.
    press("purchaseCar");
    ASSERT_TRUE(press("selectCar"));
    // The selection is stored as the index from 0, unlike the ownership key, which would be 3 for
    // this car.
    EXPECT_EQ(pref("CurrentPlayer"), 2);
    EXPECT_FALSE(menu().garagepanel->active_self());
    EXPECT_TRUE(menu().modepanel->active_self());
}

TEST_F(CarChooserTest, CategoryButtonsOpenOnePanelAndSetOneFlag) {
    // Customising needs an owned car and a browse after the purchase, hence the step away and back
    // to car 0.
    press("purchaseCar");
    press("nextCar");
    press("previousCar");
    const struct {
        const char* handler;
        GameObject* panel;
        const bool* flag;
    } cats[] = {{"colour", menu().colorpanel, &carcustems::colors},
                {"rims", menu().rimpanel, &carcustems::wheeels},
                {"decals", menu().decalpanel, &carcustems::decals},
                {"signs", menu().signpanel, &carcustems::signss}};
    for (const auto& c : cats) {
        SCOPED_TRACE(c.handler);
        // Nothing is closed between passes, so a category must also shut the one before: after
        // "rims", the colour panel and its flag have to be off again.
        ASSERT_TRUE(press(c.handler));
        for (const auto& o : cats) {
            EXPECT_EQ(o.panel->active_self(), o.panel == c.panel) << o.handler;
            EXPECT_EQ(*o.flag, o.flag == c.flag) << o.handler;
        }
        EXPECT_FALSE(menu().LEFT->active_self());
        EXPECT_FALSE(menu().RIGHT->active_self());
        EXPECT_FALSE(menu().selectBtn->active_self());
        EXPECT_FALSE(menu().purchaseBtn->active_self());
    }
}

TEST_F(CarChooserTest, CloseHidesTheFirstPanelsUpToItsIndexAndClearsTheFlags) {
    for (auto* p : menu().specifpanels) p->set_active(true);
    carcustems::signss = carcustems::colors = true;
    // The index is inclusive: 2 closes panels 0, 1 and 2 and leaves panel 3 open.
    menu().closecoloer(2);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(menu().specifpanels[i]->active_self()) << i;
    EXPECT_TRUE(menu().specifpanels[3]->active_self());
    EXPECT_FALSE(carcustems::colors || carcustems::wheeels || carcustems::decals ||
                 carcustems::signss);
    // A negative index reaches no panel, so panel 3 stays open.
    menu().closecoloer(-1);
    EXPECT_TRUE(menu().specifpanels[3]->active_self());
}

TEST_F(CarChooserTest, NotEnoughCashShowsTheNoticeAndItsCloseReturnsToTheChooser) {
    // Car 0 can be bought with no cash at all, so the balance has to be negative to fall short.
    prefs().set_int("TotalCash", -50);
    ASSERT_TRUE(press("purchaseCar"));
    EXPECT_TRUE(menu().purchaseWarning->active_self());
    EXPECT_FALSE(menu().garagepanel->active_self());
    EXPECT_EQ(pref("TotalCash"), -50);
    EXPECT_FALSE(prefs().has_key(keys::player_key(1)));
    ASSERT_TRUE(press("closePurchaseWarning"));
    EXPECT_FALSE(menu().purchaseWarning->active_self());
    EXPECT_TRUE(menu().garagepanel->active_self());
    EXPECT_TRUE(menu().purchaseBtn->active_self());
}

// A fifth display car has no entry in the four-car price table.
TEST_F(CarChooserTest, ACarBeyondThePriceTableShowsNoPriceAndCannotBeBought) {
    GameObject* extra = rt->create("Car4");
    // Inactive from the start, or it would be on show beside the current car.
    extra->set_active(false);
    menu().Cars.push_back(extra);
    menu().currentCar = 3;
    // With no price to write, the press must leave this text as it is.
    menu().Text1->text = "12";
    ASSERT_TRUE(press("nextCar"));
    EXPECT_EQ(menu().currentCar, 4);
    EXPECT_TRUE(extra->active_self());
    EXPECT_EQ(menu().Text1->text, "12");
    EXPECT_TRUE(menu().purchaseBtn->active_self());  // the status refresh went on
    press("purchaseCar");
    // Neither key may exist afterwards: a refused purchase stores no ownership and no balance, not
    // even a zero.
    EXPECT_FALSE(prefs().has_key(keys::player_key(5)));
    EXPECT_FALSE(prefs().has_key("TotalCash"));
}

// The handling card reads the table for the car on show, and follows the browse both ways.
TEST_F(CarChooserTest, TheHandlingCardFollowsTheCarOnShow) {
    auto* bars = rt->find_component<HandlingBars>();
    ASSERT_NE(bars, nullptr);
    ASSERT_TRUE(bars->game_object()->active_in_hierarchy());
    const auto shown = [&] {
        std::vector<float> v;
        for (Image* f : bars->fills) v.push_back(f->fill_amount);
        return v;
    };
    const auto of = [](std::size_t taxi) {
        std::vector<float> v;
        for (std::size_t b = 0; b < HandlingBars::kBars; ++b)
            v.push_back(HandlingBars::level(taxi, b));
        return v;
    };
    // The card is compared after a frame has run, here and after each press below.
    frames(1);
    EXPECT_EQ(shown(), of(0));
    for (const auto& [handler, taxi] : {std::pair{"nextCar", 1},
                                        {"nextCar", 2},
                                        {"previousCar", 1},
                                        {"previousCar", 0},
                                        {"previousCar", 3}}) {
        ASSERT_TRUE(press(handler));
        frames(1);
        EXPECT_EQ(shown(), of(static_cast<std::size_t>(taxi))) << handler << " to " << taxi;
    }
    // Without these differences a card stuck on one car could pass the walk above.
    EXPECT_NE(of(0), of(1));
    EXPECT_NE(of(2), of(3));
}

}  // namespace
}  // namespace fl::testing
