// The shop's choosers as the player reads them: each choice shows the part itself (a paint
// swatch; the taxi's own wheel, body or roof board wearing the part) with its price or the
// owned mark, for whichever taxi is on show.
#include <gtest/gtest.h>

#include "engine/image.hpp"
#include "engine/mesh_renderer.hpp"
#include "engine/part_picture.hpp"
#include "garage/showroom_fixture.hpp"

namespace fl::test {
namespace {

// Looks up the picture, price and mark inside a choice button by child name, so those names are
// part of what the scene must provide. The two static helpers check which model a pictured part
// belongs to and which material it wears.
class PartChooser : public ShowroomFixture {
  protected:
    // The choice button of a part, by the handler it calls ("UpdateWheels(2)").
    GameObject& choice(const std::string& handler) { return *button(handler)->game_object(); }
    // Gives null when the picture has no PartPicture, which is how the paint swatches are told
    // apart from modelled parts.
    PartPicture* picture(const std::string& handler) {
        return choice(handler).find_child("Picture")->get<PartPicture>();
    }
    std::string price(const std::string& handler) {
        return choice(handler).find_child("Price")->get<Text>()->text;
    }
    std::string mark(const std::string& handler) {
        return choice(handler).find_child("Mark")->get<Image>()->sprite;
    }
    // Climbs the parent chain from o. The root counts as being under itself, and a null o gives
    // false.
    static bool under(const GameObject* o, const GameObject* root) {
        for (; o != nullptr; o = o->parent())
            if (o == root) return true;
        return false;
    }
    // Searches o and its children depth first and compares material pointers, so an equal-looking
    // copy does not count.
    static bool wears(const GameObject& o, const MaterialPtr& m) {
        if (auto* r = o.get<MeshRenderer>(); r && r->shared_material() == m) return true;
        for (const GameObject* c : o.children())
            if (wears(*c, m)) return true;
        return false;
    }
};

TEST_F(PartChooser, EachChoiceShowsThePartOnTheTaxiOnShow) {
    open();
    for (int taxi : {0, 1}) {
        SCOPED_TRACE(taxi);
        const auto t = static_cast<std::size_t>(taxi);
        GameObject* model = vs().vehicles[t];
        for (int i = 0; i < 4; ++i) {
            // The picture borrows the taxi's own wheel and names two materials: the one to
            // replace, which the wheel must really wear, and the one to draw in its place.
            PartPicture* rim = picture("UpdateWheels(" + std::to_string(i) + ")");
            ASSERT_NE(rim, nullptr);
            ASSERT_TRUE(under(rim->subject.get(), model));
            EXPECT_TRUE(wears(*rim->subject.get(), vs().wheelsMats[t])) << "the taxi's own wheel";
            EXPECT_EQ(rim->replace, vs().wheelsMats[t]);
            EXPECT_EQ(rim->with->main_texture,
                      car(taxi).rims[static_cast<std::size_t>(i)].rimTexture);

            PartPicture* board = picture("UpdateBoard(" + std::to_string(i) + ")");
            const std::vector<GameObject*>* boards[] = {&vs().roofBoardsCar1, &vs().roofBoardsCar2};
            EXPECT_EQ(board->subject.get(), (*boards[t])[static_cast<std::size_t>(i)])
                << "board " << i << ", shown or not";
            EXPECT_EQ(board->replace, nullptr) << "in its own material";
        }
        for (int i = 1; i < 3; ++i) {
            // A decal picture carries a third material, the paint beneath it. The decal itself is
            // white so that its texture keeps its own colours, and the paint is colour 0 because
            // this test fits no other.
            PartPicture* decal = picture("UpdateDecal(" + std::to_string(i) + ")");
            ASSERT_TRUE(under(decal->subject.get(), model));
            EXPECT_EQ(decal->replace, vs().carMats[t]);
            EXPECT_EQ(decal->with->main_texture,
                      car(taxi).decals[static_cast<std::size_t>(i)].texture);
            EXPECT_EQ(decal->with->color, Color::white());
            EXPECT_EQ(decal->under->color, car(taxi).colors[0].color) << "over the fitted paint";
        }
        for (int i = 0; i < 5; ++i) {
            GameObject& c = choice("UpdateVehicleColor(" + std::to_string(i) + ")");
            EXPECT_EQ(c.find_child("Picture")->get<PartPicture>(), nullptr);
            EXPECT_EQ(c.find_child("Picture")->get<Image>()->color,
                      car(taxi).colors[static_cast<std::size_t>(i)].color)
                << "a swatch of the paint";
        }
        // Moves on to taxi 1 for the second pass and buys it, since the customisation panel is
        // hidden for a taxi that is not owned. The price of 2500 fits the starting balance of
        // 3000.
        if (taxi == 0) {
            ASSERT_TRUE(press("NextVehicle"));
            ASSERT_TRUE(press("PurchaseVehicle"));
        }
    }
}

TEST_F(PartChooser, APriceWithACoinTurnsIntoTheOwnedMarkOnPurchase) {
    open();
    EXPECT_EQ(price("UpdateWheels(0)"), "OWNED");
    EXPECT_EQ(mark("UpdateWheels(0)"), "check");
    EXPECT_EQ(price("UpdateWheels(1)"), "500");
    EXPECT_EQ(mark("UpdateWheels(1)"), "coin");
    // Opens the rim chooser first, because press() clicks nothing that cannot be clicked at that
    // moment.
    ASSERT_TRUE(press("rims"));
    ASSERT_TRUE(press("UpdateWheels(1)"));
    EXPECT_EQ(price("UpdateWheels(1)"), "500") << "a preview buys nothing";
    ASSERT_TRUE(press("PurchaseRim"));
    EXPECT_EQ(price("UpdateWheels(1)"), "OWNED");
    EXPECT_EQ(mark("UpdateWheels(1)"), "check");
    // The other taxi has its own purchases.
    ASSERT_TRUE(press("CancelWheelsPurchase"));
    // Taxi 1 keeps its own list of rims, so the purchase made for taxi 0 must not show as owned
    // here.
    ASSERT_TRUE(press("NextVehicle"));
    EXPECT_EQ(price("UpdateWheels(1)"), "500");
}

}  // namespace
}  // namespace fl::test
