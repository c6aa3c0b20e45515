/*
 * Drives the showroom scene with a simulated ad network and checks what ads do to the coin
 * balance, to leaving the scene and to the two ad managers it holds. `with_ads` builds the SDK on
 * the current runtime, opens the scene and then picks up the manager. From there the tests press
 * showroom buttons, step frames until an ad covers the screen, and tap the ad's own elements.
 * Cases that need a fresh start drop the SDK, then the runtime, and build both again in the
 * opposite order.
 */
#include "scenes/showroom_ads.hpp"

#include <gtest/gtest.h>

#include "ads/ads_manager.hpp"
#include "engine/assets.hpp"
#include "garage/float_text.hpp"
#include "garage/showroom_fixture.hpp"
#include "platform/ads/ad_screen.hpp"
#include "platform/ads/ad_units.hpp"
#include "platform/ads/interstitial_ad.hpp"
#include "platform/ads/mobile_ads.hpp"
#include "platform/ads/rewarded_ad.hpp"
#include "scenes/scene_files.hpp"
#include "scenes/showroom_scene.hpp"
#include "state/pref_keys.hpp"

namespace fl::test {
namespace {

// The showroom as the game builds it, with the ad SDK on the runtime.
class ShowroomAdsTest : public ShowroomFixture {
  protected:
    // The SDK was built on the fixture's runtime, so it goes first: this body runs before the base
    // class is torn down.
    ~ShowroomAdsTest() override { ads.reset(); }
    // The SDK is in place before the scene opens, and the manager is read only afterwards, from
    // the static the scene fills. Settings left at their default force no failure. The helper
    // returns void because a fatal gtest assertion needs that.
    void with_ads(AdNetworkSettings s = {}) {
        t->app().set_screen_size(1280, 720);
        ads =
            std::make_unique<MobileAds>(*t, s, CreativeLibrary::load(asset_path("ads"), t->log()));
        open();
        m = AdsManager_Simple::instance;
        ASSERT_NE(m, nullptr);
    }
    bool until(const std::function<bool()>& done, double max_seconds = 30) {
        // Steps at 60 frames a second, with the limit turned into frames: the default 30 seconds
        // allows 1800 steps. A false result means the condition never held in that time, so
        // callers assert on it.
        return t->run_until(done, 1.0 / 60, static_cast<std::uint64_t>(max_seconds * 60));
    }
    AdScreen& screen() { return ads->screen(); }
    // A finger on what the SDK shows under that name.
    void tap(const std::string& name) {
        const AdScreen::Element* e = screen().element(name);
        ASSERT_NE(e, nullptr) << name;
        t->input().set_pointer(e->rect.center());
        t->input().set_mouse_button(0, true);
        // Press and release each get a frame of their own, so the click is seen as two changes of
        // state. Both set within one frame would leave only the release to be seen.
        t.frames(1);
        t->input().set_mouse_button(0, false);
        t.frames(1);
    }
    ShowroomAds& scene_ads() { return *t->find_component<ShowroomAds>(true); }

    std::unique_ptr<MobileAds> ads;
    // Borrowed, not owned. It is read again on each `with_ads`, because a rebuilt runtime brings
    // another manager.
    AdsManager_Simple* m = nullptr;
};

TEST_F(ShowroomAdsTest, TheSceneCarriesAPrimaryManagerWithTheGamesLiveUnits) {
    with_ads();
    EXPECT_EQ(m->adPriority, AdPriority::Primary);
    EXPECT_EQ(m->adType, AdType::LiveAds);
    EXPECT_EQ(m->netRewardedId, AdUnits::kLiveRewarded);
    EXPECT_TRUE(until([&] { return m->IsRewardedVideoLoaded() && m->IsInterstitialLoaded(); }));
    // One subscriber on each event is the showroom itself. The leaving test expects both counts
    // back at zero.
    EXPECT_EQ(m->onRewardedVideoCompleteEvent.size(), 1u);
    EXPECT_EQ(m->onInterstitialClosedEvent.size(), 1u);
}

// Free coins: the balance grows by the fixed amount only when the ad has paid.
TEST_F(ShowroomAdsTest, FreeCoinsPayTheShowroomBalanceOnceTheAdHasPaid) {
    struct Case {
        const char* name;
        ForcedFailure failure;
        bool close_early;
        float gain;
        bool note;
    };
    const std::vector<Case> cases = {
        {"watched to the end", ForcedFailure::None, false, ShowroomAds::kFreeCoins, false},
        {"closed early", ForcedFailure::None, true, 0, false},
        {"no fill", ForcedFailure::NoFill, false, 0, true},
        {"time-out", ForcedFailure::TimedOut, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The SDK refers to the runtime, so it must be gone before the runtime is replaced.
        ads.reset();
        t.rt.reset();
        t.rt = std::make_unique<Runtime>([&] {
            RuntimeOptions o = RuntimeOptions::for_tests();
            // Every case uses the same data directory, so saved state can carry over from one to
            // the next. That is why the gain is measured from the balance read just before the
            // press.
            o.data_dir = t.own_dir.string();
            return o;
        }());
        t->scenes().register_scene(kShowroomScene,
                                   SceneFiles::prefer_file(kShowroomScene, nullptr));
        Catalogue::set_shared(authored_catalogue());
        AdNetworkSettings s;
        s.format(AdFormat::Rewarded).failure = c.failure;
        with_ads(s);
        t.seconds(9);  // every load has answered by now
        const float before = vs().currentCoins;
        ASSERT_TRUE(press("FreeCoins"));
        GameObject* note = t->find("FreeCoinsNote");
        EXPECT_EQ(note != nullptr, c.note) << "the note when no ad is ready";
        // With a forced failure no ad comes up, so there is nothing to close and the case goes
        // straight to the balance check.
        if (c.failure == ForcedFailure::None) {
            ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::Rewarded; }));
            // Two seconds is before the reward is earned and eleven is after it. The same tap on
            // the close element then gives a gain of 0 in the first case and `kFreeCoins` in the
            // second.
            t.seconds(c.close_early ? 2 : 11);
            tap("AdClose");
        }
        t.frames(3);
        EXPECT_FALSE(screen().covered());
        EXPECT_EQ(vs().currentCoins, before + c.gain);
        // The balance is checked first and the label one frame later, which leaves the text a
        // frame to follow the number.
        t.frames(1);
        EXPECT_EQ(vs().currentCoinsText->text, float_text(before + c.gain));
        t.seconds(ShowroomAds::kNoteSeconds + 0.5);
        EXPECT_EQ(t->find("FreeCoinsNote"), nullptr) << "the note goes again";
    }
}

TEST_F(ShowroomAdsTest, CoinsFromAnAdMakeAnUnaffordableTaxiBuyable) {
    with_ads();
    ASSERT_TRUE(press("NextVehicle"));
    Car& c = car(vs().currentVehicle);
    ASSERT_FALSE(c.purchased);
    vs().currentCoins = c.price - 1;  // just short
    // The balance was written directly, so the button has to be told to look at it again. After
    // the ad the test makes no such call: the reward itself must refresh the button.
    vs().UpdatePurchaseAndPlayButton();
    ASSERT_FALSE(vs().purchaseButton->interactable);
    ASSERT_TRUE(until([&] { return m->IsRewardedVideoLoaded(); }));
    ASSERT_TRUE(press("FreeCoins"));
    t.seconds(11);
    tap("AdClose");
    t.frames(3);
    EXPECT_TRUE(vs().purchaseButton->interactable);
    EXPECT_TRUE(press("PurchaseVehicle"));
    EXPECT_TRUE(c.purchased);
}

// The way out saves at once, shows the interstitial, and goes on when it has closed; with
// nothing ready it goes on at once.
TEST_F(ShowroomAdsTest, LeavingShowsTheInterstitialAndGoesOnWhenItCloses) {
    // `level` is the stored level number and `next` the scene expected in the end. Play with level
    // 3 leads to Gameplay, play with level 0 falls back to mainmenu, and the home button goes to
    // mainmenu even with level 3.
    struct Case {
        const char* name;
        ForcedFailure failure;
        const char* button;
        int level;
        const char* next;
    };
    const std::vector<Case> cases = {
        {"play, level chosen", ForcedFailure::None, "play", 3, "Gameplay"},
        {"home", ForcedFailure::None, "back", 3, "mainmenu"},
        {"play, no level yet", ForcedFailure::None, "play", 0, "mainmenu"},
        {"no interstitial", ForcedFailure::NoFill, "play", 3, "Gameplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads.reset();
        t.rt.reset();
        RuntimeOptions o = RuntimeOptions::for_tests();
        o.data_dir = t.own_dir.string();
        // Removed while no runtime is alive, so a save found after the press can only come from
        // this case. A file that isn't there is no error.
        std::filesystem::remove(t.own_dir.string() + SaveLoad::kFileName);
        t.rt = std::make_unique<Runtime>(o);
        Catalogue::set_shared(authored_catalogue());
        t->scenes().register_scene(kShowroomScene,
                                   SceneFiles::prefer_file(kShowroomScene, nullptr));
        for (const char* n : {"mainmenu", "Gameplay"})
            t->scenes().register_scene(n, [n](SceneBuild& b) {
                b.step([&rt = b.runtime, n] { rt.create(std::string(n) + "Root"); });
            });
        // Stored before the scene opens, so the showroom finds the level already chosen.
        t->prefs().set_int(std::string(keys::kLevelNumber), c.level);
        AdNetworkSettings s;
        s.format(AdFormat::Interstitial).failure = c.failure;
        with_ads(s);
        t.seconds(9);
        // The home button leaves with a colour on trial; play shows only without one.
        const bool trial = std::string(c.button) == "back";
        if (trial) {
            ASSERT_TRUE(press("paint"));
            ASSERT_TRUE(press("UpdateVehicleColor(1)"));
        }
        ASSERT_TRUE(press(c.button));
        EXPECT_TRUE(saved_exists()) << "saved at the press";
        if (trial) {
            EXPECT_FALSE(car(vs().currentVehicle).colors[1].purchased);
            EXPECT_EQ(car(vs().currentVehicle).colorId, 0) << "the trial is taken back";
        }
        if (c.failure == ForcedFailure::None) {
            ASSERT_TRUE(
                until([&] { return screen().full_screen_format() == AdFormat::Interstitial; }));
            EXPECT_EQ(t->scenes().active_name(), kShowroomScene) << "waits for the close";
            const std::int32_t shown = vs().currentVehicle;
            Button* next = button("NextVehicle");
            ASSERT_NE(next, nullptr);
            // A real pointer click at the button's place on the screen, so it takes the route a
            // finger would and the ad has the chance to swallow it. An unchanged vehicle index
            // shows that it did.
            t->input().set_pointer(next->object().get<RectTransform>()->screen_rect().center());
            t->input().set_mouse_button(0, true);
            t.frames(1);
            t->input().set_mouse_button(0, false);
            t.frames(1);
            EXPECT_EQ(vs().currentVehicle, shown) << "nothing of the showroom under the ad";
            EXPECT_NE(t->find("LeaveBlocker"), nullptr) << "nor after it, until the scene goes";
            // The close element is not taken for granted as soon as the ad is up, so the test
            // waits for it before tapping.
            ASSERT_TRUE(until([&] { return screen().element("AdClose") != nullptr; }));
            EXPECT_EQ(t->scenes().active_name(), kShowroomScene);
            tap("AdClose");
        }
        t.frames(3);
        EXPECT_EQ(t->scenes().active_name(), c.next);
        EXPECT_EQ(AdsManager_Simple::instance, m) << "the manager lives on";
        // The manager outlives the scene, so a handler left on its events would still be called
        // for a showroom that is gone.
        EXPECT_EQ(m->onInterstitialClosedEvent.size(), 0u) << "the showroom took itself off";
        EXPECT_EQ(m->onRewardedVideoCompleteEvent.size(), 0u);
    }
}

TEST_F(ShowroomAdsTest, AnInterstitialThatNeverComesUpDoesNotHoldThePlayer) {
    with_ads();
    ASSERT_TRUE(until([&] { return m->IsInterstitialLoaded(); }));
    // Something else covers the screen first: the showroom's ad is refused.
    m->ShowAdIfAvailable();
    ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::AppOpen; }));
    ASSERT_TRUE(until([&] { return screen().element("AdClose") != nullptr; }));
    scene_ads().Leave("mainmenu");
    EXPECT_TRUE(scene_ads().leaving());
    EXPECT_FALSE(scene_ads().waiting_for_close()) << "under another ad it does not wait";
    // The ad on screen is never closed here. Two frames are enough for the scene to change, which
    // shows that leaving does not depend on that close.
    t.frames(2);
    EXPECT_EQ(t->scenes().active_name(), "mainmenu");
}

TEST_F(ShowroomAdsTest, ARefusedInterstitialLetsThePlayerGoAfterAMoment) {
    with_ads();
    ASSERT_TRUE(until([&] { return m->IsInterstitialLoaded(); }));
    scene_ads().Leave("mainmenu");
    ASSERT_TRUE(scene_ads().waiting_for_close());
    // The ad is taken away before it reaches the screen, so its close never comes.
    m->netInterstitial.reset();
    // Half the grace has passed and the scene must still be there. The next step brings the total
    // to one and a half times the grace plus 0.2 seconds, well past the limit, and by then the
    // player must have gone.
    t.seconds(ShowroomAds::kCloseGrace / 2);
    EXPECT_EQ(t->scenes().active_name(), kShowroomScene);
    t.seconds(ShowroomAds::kCloseGrace + 0.2);
    EXPECT_EQ(t->scenes().active_name(), "mainmenu");
}

// The showroom holds both managers. Each has its own ad objects, both initialise the one SDK,
// and what one shows or pays leaves the other's ads and subscribers alone.
TEST_F(ShowroomAdsTest, BothManagersShareTheSdkWithoutTouchingEachOthersAds) {
    std::vector<std::string> lines;
    // Added before the SDK and the scene start, or their initialisation lines would be missed.
    t->log().add_sink([&](LogLevel, const std::string& l) { lines.push_back(l); });
    with_ads();
    AdsManager* big = AdsManager::Instance;
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(until([&] { return m->IsInterstitialLoaded() && m->IsRewardedVideoLoaded(); }));
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Initialized")) << "initialised twice, each hears back";
    EXPECT_TRUE(has("Adapter: " + std::string(MobileAds::kAdapterName) + " is initialized."));
    // Kept only to compare addresses later: the same pointer means that this manager's ad was not
    // replaced.
    const InterstitialAd* mine = m->netInterstitial.get();
    const RewardedAd* my_rewarded = m->netRewardBasedVideo.get();

    // The other manager's rewarded ad: shown and paid, and nothing of ours moves.
    const float coins = vs().currentCoins;
    big->ShowRewardedVideoAd();
    ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::Rewarded; }));
    // Ours is refused while theirs covers the screen, and stays ready for later.
    scene_ads().FreeCoins();
    t.seconds(11);
    tap("AdClose");
    // Time for a stray second ad or a late reward to turn up before the checks.
    t.seconds(3);
    EXPECT_FALSE(screen().covered());
    EXPECT_EQ(vs().currentCoins, coins) << "their reward does not pay the showroom";
    EXPECT_EQ(m->netInterstitial.get(), mine);
    EXPECT_TRUE(m->IsInterstitialLoaded());
    EXPECT_EQ(m->netRewardBasedVideo.get(), my_rewarded);
    EXPECT_TRUE(m->IsRewardedVideoLoaded()) << "the refused show left it loaded";

    // Ours pays the showroom; theirs is neither replaced nor shown.
    const fl::RewardedAd* theirs = big->RewardedAd.get();
    ASSERT_TRUE(press("FreeCoins"));
    ASSERT_TRUE(until([&] { return screen().full_screen_format() == AdFormat::Rewarded; }));
    t.seconds(11);
    tap("AdClose");
    t.frames(3);
    // Exactly one reward on top of the balance from the start: the other manager's ad and the
    // refused show have added nothing.
    EXPECT_EQ(vs().currentCoins, coins + ShowroomAds::kFreeCoins);
    EXPECT_EQ(big->RewardedAd.get(), theirs);
    t.seconds(3);
    EXPECT_FALSE(screen().covered());
}

}  // namespace
}  // namespace fl::test
