/*
 * Opens the AdLab scene with the consent geography set to the EEA and works it as a player would,
 * by taps on the screen. The lab's own buttons go through press(), while the ads and the consent
 * form are tapped by element name. Results are read from the ad screen, the consent status and the
 * stored preferences, mostly by waiting with until(), since ads and forms do not appear at once.
 */
#include <gtest/gtest.h>

#include "engine/scene_manager.hpp"
#include "platform/ads/consent_information.hpp"
#include "platform/ads/tc_string_decoder.hpp"
#include "platform/ads_fixture.hpp"
#include "scenes/game_scenes.hpp"
#include "scenes/ui_builder.hpp"

namespace fl::testing {
namespace {

class AdLabTest : public AdsFixture {
  protected:
    void SetUp() override {
        AdNetworkSettings s;
        s.geography = ConsentGeography::Eea;
        make(s);
        register_game_scenes(rt->scenes());
        rt->scenes().load("AdLab");
        frames(2);
    }
    // Taps the centre of the button's screen rectangle instead of calling its handler, so anything
    // lying on top takes the tap. A failed ASSERT leaves this helper only; the test itself goes
    // on.
    void press(const std::string& button) {
        GameObject* root = rt->find("Canvas");
        ASSERT_NE(root, nullptr);
        Button* b = ui::find_button(root, button);
        ASSERT_NE(b, nullptr) << button;
        auto* rect = b->game_object()->get<RectTransform>();
        tap_at(rect->screen_rect().center());
    }
};

TEST_F(AdLabTest, EveryFormatComesOnScreenFromItsButton) {
    press("BannerButton");
    press("MediumRectangleButton");
    ASSERT_TRUE(until([&] { return screen().banners_on_screen() == 2; }));
    press("InterstitialButton");
    ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::Interstitial; }));
    press("RewardedButton");  // the ad covers the lab: the press never reaches it
    ASSERT_TRUE(until([&] { return screen().element("AdClose") != nullptr; }));
    tap("AdClose");
    EXPECT_FALSE(screen().covered());
    // Gives an ad time to load and show, in case the press had got through after all.
    seconds(2);
    EXPECT_FALSE(screen().covered()) << "the covered button was not pressed";
    press("RewardedButton");
    ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::Rewarded; }));
    tap("AdClose");
    press("AppOpenButton");
    ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::AppOpen; }));
    tap("AdClose");
    press("HideBannersButton");
    frames(1);
    EXPECT_EQ(screen().banners_on_screen(), 0);
}

TEST_F(AdLabTest, AnsweringTheFormStoresSignalsThatDecodeToTheChoice) {
    press("ConsentButton");
    ASSERT_TRUE(until([&] { return screen().form_showing(); }));
    EXPECT_EQ(ads->consent().consent_status(), ConsentStatus::Required);
    tap("ConsentManage");
    tap("ConsentPurpose2");
    tap("ConsentPurpose7");
    tap("ConsentConfirm");
    ASSERT_TRUE(until([&] { return ads->consent().consent_status() == ConsentStatus::Obtained; }));
    auto t = TcStringDecoder::decode(rt->prefs().get_string("IABTCF_TCString"));
    ASSERT_TRUE(t);
    // The form numbers purposes from 1 and the array from 0, so the switches for 2 and 7 are
    // indices 1 and 6. The others must be off, which shows that they start off.
    for (int i = 0; i < TcString::kPurposes; ++i)
        EXPECT_EQ(t->purpose_consents[static_cast<std::size_t>(i)], i == 1 || i == 6) << i;
    EXPECT_EQ(rt->prefs().get_int("IABTCF_gdprApplies"), 1);
    frames(2);
    Text* consent = rt->find("Consent")->get<Text>();
    EXPECT_NE(consent->text.find("Purposes consented: 2,7"), std::string::npos) << consent->text;
}

}  // namespace
}  // namespace fl::testing
