/*
 * Steps the game frame by frame and checks what ads do: when a load is answered, where views
 * appear, what input the game still sees and in which order callbacks come. A test builds an ad on
 * the fixture's network, attaches handlers that write event names into a recorder, starts a load
 * or show, and then runs frames until the expected state or event turns up. Ad handlers run off
 * the main thread, so results they share with a test are kept in atomics, behind a mutex, or
 * posted to the main thread. Tests that need other network settings call make first and only then
 * create their ads.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "engine/behaviour.hpp"
#include "engine/game_object.hpp"

#include "platform/ads/ad_units.hpp"
#include "platform/ads/app_open_ad.hpp"
#include "platform/ads/banner_view.hpp"
#include "platform/ads/interstitial_ad.hpp"
#include "platform/ads/rewarded_ad.hpp"
#include "platform/ads_fixture.hpp"

namespace fl::testing {
namespace {

// What the game reads of the keys and the pointer in its frame.
class InputProbe : public Behaviour {
  public:
    // Copying inside update records what a component saw during that frame, which can differ from
    // what the test wrote into the input. The fields keep their last values until the next frame,
    // so read them after frames(1).
    void update() override {
        const Input& in = runtime().input();
        up = in.key(Key::Up);
        back = in.key_down(Key::Escape);
        fire = in.button("Fire1");
    }
    bool up = false, back = false, fire = false;
};

// Hands out ads whose handlers write to rec, so a test can compare event names and their order.
// The handlers capture the fixture; the ads are locals of a test body and go before it does.
class MobileAdsTest : public AdsFixture {
  protected:
    // An empty unit picks the interstitial test unit. The caller owns the result, and destroying
    // it is itself part of what some tests check.
    std::unique_ptr<InterstitialAd> interstitial(std::string unit = "") {
        if (unit.empty()) unit = std::string(AdUnits::test_unit(AdFormat::Interstitial));
        auto ad = std::make_unique<InterstitialAd>(*ads, unit);
        wire(*ad);
        return ad;
    }
    std::unique_ptr<RewardedAd> rewarded() {
        auto ad =
            std::make_unique<RewardedAd>(*ads, std::string(AdUnits::test_unit(AdFormat::Rewarded)));
        wire(*ad);
        // Attached here and not in wire, because wire takes the common FullScreenAd base, which
        // also serves formats that pay nothing.
        ad->on_user_earned_reward([this](const Reward&) { rec.add("reward"); });
        return ad;
    }
    // The texts are what tests search for, message included: a show refused before loading is
    // found as "show failed: The ad is not loaded yet". Changing a prefix here means changing
    // those tests too.
    void wire(FullScreenAd& ad) {
        ad.on_loaded([this](const AdEvent&) { rec.add("loaded"); });
        ad.on_failed_to_load([this](const AdError& e) { rec.add("failed: " + e.message()); });
        ad.on_opened([this](const AdEvent&) { rec.add("opened"); });
        ad.on_closed([this](const AdEvent&) { rec.add("closed"); });
        ad.on_failed_to_show([this](const AdError& e) { rec.add("show failed: " + e.message()); });
    }
    // Banner events get names of their own, so they cannot be taken for a full-screen ad's
    // "loaded" in the same recorder.
    std::unique_ptr<BannerView> banner(AdSize size = AdSize::banner(),
                                       AdPosition pos = AdPosition::Bottom) {
        auto b = std::make_unique<BannerView>(
            *ads, std::string(AdUnits::test_unit(AdFormat::Banner)), size, pos);
        b->on_loaded([this](const AdEvent&) { rec.add("banner loaded"); });
        b->on_failed_to_load([this](const AdError&) { rec.add("banner failed"); });
        return b;
    }
    // Starts a load and steps frames until the ad is ready. A failed load does not make is_loaded
    // true, so the result comes back false and callers assert on it before they show the ad.
    bool loaded_ad(FullScreenAd& ad) {
        ad.load(AdRequest::Builder().build());
        return until([&] { return ad.is_loaded(); });
    }
};

TEST_F(MobileAdsTest, EveryLoadEndsLoadedOrFailedWithAnErrorThatSaysWhy) {
    // One row per way a load can end. A row changes default settings through knobs, may cut the
    // connection or name another unit, and then gives the answer it expects and the time it may
    // take.
    struct Case {
        const char* name;
        std::function<void(AdNetworkSettings&)> knobs;
        bool offline;
        std::string unit;
        // Compared as a prefix, so a row can leave out the tail of a longer message.
        std::string want;  // the event's start
        // Seconds between the load call and its answer, on the unscaled clock.
        double earliest, latest;
    };
    // Mistakes that could be known at once, such as an unknown unit, are held to the same 0.2 to
    // 0.55 seconds as a real fill, so no row may answer immediately. Only the two time-out rows
    // take longer.
    const std::vector<Case> cases = {
        {"fills", [](auto&) {}, false, "", "loaded", 0.2, 0.55},
        {"no fill", [](auto& s) { s.format(AdFormat::Interstitial).fill_rate = 0; }, false, "",
         "failed: No fill", 0.2, 0.55},
        {"forced no fill",
         [](auto& s) { s.format(AdFormat::Interstitial).failure = ForcedFailure::NoFill; }, false,
         "", "failed: No fill", 0.2, 0.55},
        {"network",
         [](auto& s) { s.format(AdFormat::Interstitial).failure = ForcedFailure::NetworkError; },
         false, "", "failed: Network error", 0.2, 0.55},
        {"no answer",
         [](auto& s) { s.format(AdFormat::Interstitial).failure = ForcedFailure::TimedOut; }, false,
         "", "failed: Request timed out", 8, 8.1},
        {"slower than the time-out",
         [](auto& s) {
             // Equal bounds fix the latency at 5 seconds. With a time-out of 3 the answer must
             // come between 3 and 3.1, so a result near 5 would mean that the time-out was
             // ignored.
             s.latency_min = s.latency_max = 5;
             s.timeout = 3;
         },
         false, "", "failed: Request timed out", 3, 3.1},
        {"offline", [](auto&) {}, true, "", "failed: Network error", 0.2, 0.55},
        {"unknown unit", [](auto&) {}, false, "somebody-else/unit",
         "failed: Invalid request: unknown ad unit id 'somebody-else/unit'", 0.2, 0.55},
        {"unit of another format", [](auto&) {}, false, std::string(AdUnits::kLiveRewarded),
         "failed: Invalid request: ad unit '" + std::string(AdUnits::kLiveRewarded) +
             "' serves rewarded",
         0.2, 0.55},
        {"live unit", [](auto&) {}, false, std::string(AdUnits::kLiveInterstitial), "loaded", 0.2,
         0.55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetworkSettings s;
        c.knobs(s);
        // The settings go in here, so this has to come before the ad is created on the network.
        make(s);
        // A fresh recorder for each row keeps the count of answers from carrying over. It is
        // declared before the ad, so it outlives the handlers that refer to it.
        EventRecorder seen;
        if (c.offline) rt->app().set_internet_reachable(false);
        frames(1);
        auto ad = std::make_unique<InterstitialAd>(
            *ads,
            c.unit.empty() ? std::string(AdUnits::test_unit(AdFormat::Interstitial)) : c.unit);
        ad->on_loaded([&](const AdEvent&) { seen.add("loaded"); });
        ad->on_failed_to_load([&](const AdError& e) { seen.add("failed: " + e.message()); });
        double start = rt->time().unscaled_time;
        ad->load(AdRequest::Builder().build());
        // The larger limit is for the row without an answer, which ends only after 8 seconds.
        ASSERT_TRUE(until([&] { return !seen.events().empty(); }, 20));
        double took = rt->time().unscaled_time - start;
        // Keeps running after the first answer, so that a second one for the same load would be
        // recorded and break the count below.
        frames(30);
        auto events = seen.events();
        ASSERT_EQ(events.size(), 1u) << "one answer per load";
        // rfind with position 0 can match only at the start, so a result of 0 means that the event
        // begins with the wanted text.
        EXPECT_EQ(events[0].rfind(c.want, 0), 0u) << events[0];
        EXPECT_GE(took, c.earliest);
        EXPECT_LE(took, c.latest);
        EXPECT_FALSE(seen.any_on_main()) << "events come on the SDK's worker thread";
        // Read after the extra frames, so a loaded ad must also have stayed loaded.
        EXPECT_EQ(ad->is_loaded(), c.want == "loaded");
    }
}

TEST_F(MobileAdsTest, InitialiseAnswersEveryCallOnceAndServesLoadsMadeBeforeIt) {
    std::atomic<int> calls{0};
    std::atomic<bool> ready{false};
    auto ad = interstitial();
    // The load goes out before any initialize call and must still succeed.
    ad->load(AdRequest::Builder().build());
    // Two calls must give exactly two answers: one shared answer would leave the count at 1, a
    // repeated one would push it past 2.
    for (int i = 0; i < 2; ++i) {
        ads->initialize([&](const InitializationStatus& s) {
            ++calls;
            auto it = s.find(MobileAds::kAdapterName);
            // Each answer overwrites the flag, so the check at the end sees the last one. A
            // missing adapter entry counts as not ready.
            ready = it != s.end() && it->second.state == AdapterState::Ready;
        });
    }
    seconds(2);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(ads->initialized());
    EXPECT_TRUE(ad->is_loaded());
}

TEST_F(MobileAdsTest, PostedWorkRunsOnTheMainThreadInTheNextFrame) {
    std::atomic<bool> on_main{false};
    // Zero means that the work has not run yet, which is what the last wait of this test relies
    // on.
    std::atomic<std::uint64_t> frame{0};
    auto ad = interstitial();
    // Posts from inside a load handler, so the inner function has to cross from the worker to the
    // main thread before it reads the frame count.
    ad->on_loaded(
        [&](const AdEvent&) { ads->post_to_main([&] { frame = rt->time().frame_count; }); });
    std::thread::id main = std::this_thread::get_id();
    ads->post_to_main([&] { on_main = std::this_thread::get_id() == main; });
    // Taken after posting and before the frame, so the check below shows that a single frame was
    // enough for the posted work to run.
    std::uint64_t before = rt->time().frame_count;
    frames(1);
    EXPECT_TRUE(on_main);
    EXPECT_EQ(rt->time().frame_count, before + 1);
    ad->load(AdRequest::Builder().build());
    EXPECT_TRUE(until([&] { return frame != 0; }));
}

TEST_F(MobileAdsTest, BannerViewsSitAtTheirPlaceAndSizeScaledForTheScreen) {
    // 1280 x 720 is 360 units tall: two pixels a unit.
    const struct {
        // Sizes are in units and want is in pixels with y counted up from the bottom edge. A
        // banner of 640 by 100 pixels is centred at x = (1280 - 640) / 2 = 320, and at the top it
        // starts at y = 720 - 100 = 620. The centred rectangle of 600 by 500 starts at (1280 -
        // 600) / 2 = 340 and (720 - 500) / 2 = 110.
        AdSize size;
        AdPosition position;
        Rect want;
    } cases[] = {
        {AdSize::banner(), AdPosition::Bottom, {320, 0, 640, 100}},
        {AdSize::banner(), AdPosition::TopLeft, {0, 620, 640, 100}},
        {AdSize::banner(), AdPosition::TopRight, {640, 620, 640, 100}},
        {AdSize::medium_rectangle(), AdPosition::BottomRight, {680, 0, 600, 500}},
        {AdSize::medium_rectangle(), AdPosition::Center, {340, 110, 600, 500}},
        {AdSize::smart_banner(), AdPosition::Top, {0, 656, 1280, 64}},
        {AdSize::anchored_adaptive_landscape(AdSize::kFullWidth),
         AdPosition::BottomLeft,
         {0, 0, 1280, 108}},
    };
    for (const auto& c : cases) {
        auto b = banner(c.size, c.position);
        b->load(AdRequest::Builder().build());
        ASSERT_TRUE(until([&] { return screen().banners_on_screen() == 1; }));
        // Every round looks up the same element name, with one banner on screen at a time.
        const AdScreen::Element* e = screen().element("AdBanner1");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->rect.x, c.want.x);
        EXPECT_EQ(e->rect.y, c.want.y);
        EXPECT_EQ(e->rect.w, c.want.w);
        EXPECT_EQ(e->rect.h, c.want.h);
        // A banner must not count as covering the game, whatever its size; that is kept for
        // full-screen ads.
        EXPECT_FALSE(screen().covered());
        // Destroying the view is what removes it; the one frame after it lets the screen catch up
        // before the next round.
        b.reset();
        frames(1);
        EXPECT_EQ(screen().banners_on_screen(), 0) << "destroyed views leave the screen";
    }
}

TEST_F(MobileAdsTest, HideAndShowDecideWhetherALoadedViewAppearsWhateverTheOrder) {
    auto hidden_early = banner();
    hidden_early->load(AdRequest::Builder().build());
    hidden_early->hide();  // before its load completes
    auto shown_while_loading = banner(AdSize::medium_rectangle(), AdPosition::TopLeft);
    shown_while_loading->load(AdRequest::Builder().build());
    // Hide followed by show while the load is still running must end as visible: the last call
    // decides, not the first.
    shown_while_loading->hide();
    shown_while_loading->show();
    ASSERT_TRUE(
        until([&] { return hidden_early->is_loaded() && shown_while_loading->is_loaded(); }));
    // Both are loaded by now; the extra frames give a view that should stay hidden the chance to
    // appear wrongly.
    frames(2);
    EXPECT_FALSE(hidden_early->is_visible());
    EXPECT_TRUE(shown_while_loading->is_visible());
    EXPECT_EQ(screen().banners_on_screen(), 1);
    hidden_early->show();
    frames(1);
    EXPECT_EQ(screen().banners_on_screen(), 2) << "hide keeps the loaded ad; show brings it back";
    // One "banner loaded" for each view. Bringing the hidden one back must not report a second
    // load.
    EXPECT_EQ(rec.events().size(), 2u);
}

TEST_F(MobileAdsTest, ATapOnABannerOpensItsLinkAndNeverReachesTheGame) {
    // The game object owns the probe; the pointer is only borrowed for reading.
    auto* probe = rt->create("Probe")->add<InputProbe>();
    auto b = banner();
    std::atomic<int> clicks{0};
    b->on_clicked([&](const AdEvent&) { ++clicks; });
    b->load(AdRequest::Builder().build());
    ASSERT_TRUE(until([&] { return b->is_visible(); }));
    frames(1);
    const AdScreen::Element* e = screen().element("AdBanner1");
    ASSERT_NE(e, nullptr);
    bool game_saw = false;
    rt->input().set_pointer(e->rect.center());
    rt->input().set_mouse_button(0, true);
    frames(1);
    // Read while the button is still down, the frame in which the game would see the press if the
    // banner let it through.
    game_saw = game_saw || probe->fire;
    rt->input().set_mouse_button(0, false);
    frames(2);
    EXPECT_FALSE(game_saw);
    EXPECT_TRUE(until([&] { return clicks == 1; }));
    // Stops here when nothing was opened, because back() on an empty list is undefined.
    ASSERT_FALSE(rt->app().opened_urls().empty());
    EXPECT_EQ(rt->app().opened_urls().back().rfind("https://fareline.net/games/", 0), 0u);

    tap_at({5, 700});  // away from the banner the game has the pointer
    // The counterpart to the check above: the probe does see a press outside the banner, so its
    // earlier silence was the banner's doing and not a probe that never updates.
    rt->input().set_mouse_button(0, true);
    frames(1);
    EXPECT_TRUE(probe->fire);
    rt->input().set_mouse_button(0, false);
    frames(1);
}

TEST_F(MobileAdsTest, DestroyingDuringALoadOrOnScreenSilencesTheOwner) {
    // During the load.
    auto ad = interstitial();
    auto b = banner();
    ad->load(AdRequest::Builder().build());
    b->load(AdRequest::Builder().build());
    // Long enough for the requests to be under way, but short of the time an answer takes.
    frames(2);
    // Two ways to go: destroy() leaves the object in place, while reset() runs the destructor.
    // Both must silence the pending load.
    ad->destroy();
    b.reset();
    // Well past the 0.55 seconds an ordinary load may take, so a late answer would have been
    // recorded by now.
    seconds(2);
    EXPECT_TRUE(rec.events().empty());
    EXPECT_EQ(screen().banners_on_screen(), 0);

    // On screen: it goes away and says nothing more.
    auto shown = interstitial();
    ASSERT_TRUE(loaded_ad(*shown));
    shown->show();
    ASSERT_TRUE(until([&] { return screen().covered(); }));
    frames(2);
    // The ad goes without the player closing it, so the screen must clear while "closed" stays
    // unreported.
    shown.reset();
    frames(2);
    EXPECT_FALSE(screen().covered());
    EXPECT_FALSE(rec.has("closed"));

    // From inside its own handler, on the worker: no deadlock, nothing after it.
    auto self = std::make_shared<std::unique_ptr<InterstitialAd>>(interstitial());
    std::atomic<int> after{0};
    (*self)->on_loaded([self](const AdEvent&) { self->reset(); });
    (*self)->on_failed_to_load([&](const AdError&) { ++after; });
    (*self)->load(AdRequest::Builder().build());
    seconds(2);
    // Only the handler empties the holder, so null proves that it ran and returned.
    EXPECT_EQ(*self, nullptr);
    EXPECT_EQ(after, 0);
}

TEST_F(MobileAdsTest, AnInterstitialCoversTheGameUntilThePlayerClosesItAfterItsDelay) {
    auto ad = interstitial();
    ad->show();  // not loaded yet
    ASSERT_TRUE(until([&] { return rec.has("show failed: The ad is not loaded yet"); }));
    ASSERT_TRUE(loaded_ad(*ad));
    ad->show();
    // Checked before any frame runs, so show itself has to use up the loaded state.
    EXPECT_FALSE(ad->is_loaded()) << "loaded holds until shown";
    ASSERT_TRUE(until([&] { return rec.has("opened"); }));
    EXPECT_EQ(screen().full_screen_format(), AdFormat::Interstitial);
    EXPECT_EQ(screen().element("AdClose"), nullptr) << "no close button at first";

    // The game sees no input while the ad is up, and the back key does nothing yet.
    auto* probe = rt->create("Probe")->add<InputProbe>();
    // Key and button are set on the real input while the ad is up; the probe must still read both
    // as idle.
    rt->input().set_key(Key::Up, true);
    rt->input().set_mouse_button(0, true);
    frames(1);
    EXPECT_FALSE(probe->up);
    EXPECT_FALSE(probe->fire);
    rt->input().set_key(Key::Up, false);
    rt->input().set_mouse_button(0, false);
    // A fresh press of the back key before the delay is over. It must neither reach the game nor
    // close the ad, which the check for a covered screen confirms.
    rt->input().set_key(Key::Escape, true);
    frames(1);
    EXPECT_FALSE(probe->back);
    rt->input().set_key(Key::Escape, false);
    frames(1);
    EXPECT_TRUE(screen().covered());

    // The delay is waited out in full from here, although the ad opened earlier, so the button has
    // to be present afterwards.
    seconds(ads->settings().interstitial_close_delay);
    ASSERT_NE(screen().element("AdClose"), nullptr);
    tap("AdClose");
    ASSERT_TRUE(until([&] { return rec.has("closed"); }));
    EXPECT_FALSE(screen().covered());

    ad->show();  // one-shot
    ASSERT_TRUE(until(
        [&] { return rec.has("show failed: The ad has already been shown; load a new one"); }));
    // Leaves time for the refused ad to appear by mistake before the screen is checked.
    frames(5);
    EXPECT_FALSE(screen().covered());
    rt->input().set_key(Key::Up, true);
    frames(1);
    EXPECT_TRUE(probe->up) << "input reaches the game again";
    // Covers the whole test: loads, opens, closes and refused shows were all reported off the main
    // thread.
    EXPECT_FALSE(rec.any_on_main());
}

TEST_F(MobileAdsTest, ARewardedAdPaysWhenItsCountdownEndsAndNothingWhenClosedEarly) {
    struct Case {
        const char* name;
        // Decides whether the reward is reported as the countdown ends or held back until after
        // the close. It matters only to an ad that was watched.
        RewardOrder order;
        bool wait;
        bool back_key;
        // The complete sequence, compared for equality, so a missing, repeated or misplaced event
        // fails the row.
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"watched",
         RewardOrder::RewardThenClose,
         true,
         false,
         {"loaded", "opened", "reward", "closed"}},
        {"watched, close first",
         RewardOrder::CloseThenReward,
         true,
         false,
         {"loaded", "opened", "closed", "reward"}},
        {"closed early",
         RewardOrder::RewardThenClose,
         false,
         false,
         {"loaded", "opened", "closed"}},
        {"back key early",
         RewardOrder::RewardThenClose,
         false,
         true,
         {"loaded", "opened", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdNetworkSettings s;
        s.reward_order = c.order;
        make(s);
        // The recorder belongs to the fixture, so events of the previous row have to go before the
        // exact comparison.
        rec.clear();
        auto ad = rewarded();
        ASSERT_TRUE(loaded_ad(*ad));
        ad->show();
        ASSERT_TRUE(until([&] { return screen().covered(); }));
        ASSERT_NE(screen().element("AdClose"), nullptr) << "the player may leave at any time";
        if (c.wait) {
            // Just past the end of the countdown, with the ad still up. The reward must already be
            // there in one order and still be absent in the other.
            seconds(s.rewarded_duration + 0.1);
            EXPECT_EQ(rec.has("reward"), c.order == RewardOrder::RewardThenClose);
        } else {
            // Halfway through, so the player leaves before anything is earned.
            seconds(s.rewarded_duration / 2);
        }
        if (c.back_key) {
            press_back();
        } else {
            tap("AdClose");
        }
        // Lets the events that follow the close arrive before the list is compared.
        frames(3);
        EXPECT_EQ(rec.events(), c.want);
        EXPECT_FALSE(screen().covered());
    }
}

TEST_F(MobileAdsTest, TheRewardedCountdownIsOnScreen) {
    auto ad = rewarded();
    ASSERT_TRUE(loaded_ad(*ad));
    ad->show();
    ASSERT_TRUE(until([&] { return screen().covered(); }));
    seconds(3);
    // Reads the draw list anew on each call, because the countdown text changes as frames pass.
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& d : screen().draw_list())
            if (d.kind == AdScreen::DrawItem::Kind::Text) out.push_back(d.text);
        return out;
    };
    auto t = texts();
    // Three seconds in with 7 left means a countdown of 10. The 8 seconds waited next bring the
    // total to 11, past its end.
    EXPECT_NE(std::find(t.begin(), t.end(), "Reward in 7 s"), t.end());
    seconds(8);
    t = texts();
    EXPECT_NE(std::find(t.begin(), t.end(), "Reward earned"), t.end());
}

TEST_F(MobileAdsTest, AppOpenAdArrivesThroughItsCallbackAndTapsOnACreativeOpenItsLink) {
    std::shared_ptr<AppOpenAd> held;
    // Guards held, which the load callback writes and the test reads after the answer.
    std::mutex m;
    std::atomic<bool> answered{false};
    AppOpenAd::load(*ads, std::string(AdUnits::test_unit(AdFormat::AppOpen)),
                    ScreenOrientation::LandscapeLeft, AdRequest::Builder().build(),
                    [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
                        std::lock_guard lock(m);
                        EXPECT_FALSE(error);
                        held = std::move(ad);
                        // Set last, once held is filled, so the waiting loop cannot go on to an
                        // empty pointer.
                        answered = true;
                    });
    ASSERT_TRUE(until([&] { return answered.load(); }));
    std::shared_ptr<AppOpenAd> ad;
    {
        std::lock_guard lock(m);
        ad = held;
    }
    ASSERT_NE(ad, nullptr);
    EXPECT_TRUE(ad->is_loaded());
    EXPECT_EQ(ad->orientation(), ScreenOrientation::LandscapeLeft);
    // Handlers can be attached only now, because load creates the ad itself and hands it over when
    // it is ready.
    wire(*ad);
    ad->show();
    ASSERT_TRUE(until([&] { return screen().covered(); }));
    tap("AdCreative");
    ASSERT_FALSE(rt->app().opened_urls().empty());
    EXPECT_EQ(rt->app().opened_urls().back(), "https://fareline.net");
    // The tap on the creative opens a link but leaves the ad up; this button is what closes it.
    tap("AdContinue");
    ASSERT_TRUE(until([&] { return rec.has("closed"); }));

    // A failed load hands back the error and no ad.
    AdNetworkSettings s;
    s.format(AdFormat::AppOpen).failure = ForcedFailure::NoFill;
    make(s);
    std::atomic<bool> failed{false};
    AppOpenAd::load(*ads, std::string(AdUnits::test_unit(AdFormat::AppOpen)),
                    ScreenOrientation::LandscapeLeft, AdRequest::Builder().build(),
                    [&](std::shared_ptr<AppOpenAd> ad2, std::optional<AdError> error) {
                        // Turns true only for a null ad together with an error of exactly this
                        // text. Testing error first keeps the access from touching an empty
                        // optional.
                        failed = ad2 == nullptr && error && error->message() == "No fill";
                    });
    EXPECT_TRUE(until([&] { return failed.load(); }));
}

TEST_F(MobileAdsTest, ASecondFullScreenAdWaitsItsTurnWithAnError) {
    auto first = interstitial();
    auto second = rewarded();
    // Both are loaded before either is shown, so the refusal below can only come from the screen
    // being taken.
    ASSERT_TRUE(loaded_ad(*first));
    ASSERT_TRUE(loaded_ad(*second));
    first->show();
    frames(1);
    second->show();
    ASSERT_TRUE(until([&] { return rec.has("show failed: Another full-screen ad is on screen"); }));
    EXPECT_EQ(screen().full_screen_format(), AdFormat::Interstitial);
    EXPECT_TRUE(second->is_loaded()) << "never on screen, so still ready";
}

TEST_F(MobileAdsTest, TheSameSeedGivesTheSameAnswersInTheSameFrames) {
    // Sets up the network anew with the same seed and returns every answer with its frame, so two
    // runs can be compared as a whole.
    auto run = [&] {
        AdNetworkSettings s;
        s.seed = 42;
        s.format(AdFormat::Interstitial).fill_rate = 0.5;
        // The wide spread makes answers overtake each other, so the seed has to fix timing and
        // order as well as the outcome.
        s.latency_min = 0.1;
        s.latency_max = 2;
        make(s);
        std::vector<std::pair<std::uint64_t, bool>> answers;
        std::mutex m;
        std::vector<std::unique_ptr<InterstitialAd>> ads_made;
        for (int i = 0; i < 12; ++i) {
            auto ad = std::make_unique<InterstitialAd>(
                *ads, std::string(AdUnits::test_unit(AdFormat::Interstitial)));
            auto note = [&, i](bool filled) {
                // The frame count is read on the main thread, not in the worker's callback, so the
                // number belongs to a definite frame.
                ads->post_to_main([&, i, filled] {
                    std::lock_guard lock(m);
                    // Packs frame and request into one number: request 3 answered in frame 57
                    // gives 5703. This stays unambiguous because i is below 12, well under 100.
                    answers.emplace_back(rt->time().frame_count * 100 + static_cast<unsigned>(i),
                                         filled);
                });
            };
            ad->on_loaded([note](const AdEvent&) { note(true); });
            ad->on_failed_to_load([note](const AdError&) { note(false); });
            ad->load(AdRequest::Builder().build());
            // Keeps the ads alive until the run ends; a destroyed ad would not report its answer.
            ads_made.push_back(std::move(ad));
            frames(3);
        }
        // Longer than the highest latency of 2 seconds, so the last request is answered too.
        seconds(3);
        std::lock_guard lock(m);
        return answers;
    };
    auto a = run();
    auto b = run();
    EXPECT_EQ(a.size(), 12u);
    EXPECT_EQ(a, b);
    // Both outcomes must occur. Otherwise a network that always fills, or never does, would pass
    // the comparison above without using its seed.
    int filled = 0;
    for (auto& [frame, f] : a) filled += f;
    EXPECT_GT(filled, 0);
    EXPECT_LT(filled, 12);
}

}  // namespace
}  // namespace fl::testing
