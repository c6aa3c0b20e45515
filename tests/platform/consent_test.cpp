/*
 * The consent flow is played as a player would meet it: an update settles whether the player must
 * be asked, a form is loaded, shown and tapped through, and the answer is read back from the
 * preference store. Status is unknown until an update has finished, and a form cannot be loaded
 * before that. Results come through callbacks while frames run, so the helpers step the runtime
 * until a flag is set. Each test has its own data folder, and building the runtime again on it
 * plays a restart.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/preference_store.hpp"
#include "platform/ads/callback_scope.hpp"
#include "platform/ads/consent_form.hpp"
#include "platform/ads/consent_information.hpp"
#include "platform/ads/tc_string_decoder.hpp"
#include "platform/ads_fixture.hpp"

namespace fl::testing {
namespace {

class ConsentTest : public AdsFixture {
  protected:
    // Replaces the base SetUp, whose runtime would not use this test's folder. The test's name in
    // the path keeps tests of one process apart.
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("fareline-consent-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        start(ConsentGeography::Eea);
    }
    // The SDK was built on the runtime, so it goes first; the folder goes last, once no runtime is
    // left using it.
    void TearDown() override {
        ads.reset();
        rt.reset();
        std::filesystem::remove_all(dir);
    }
    // A run of the game on the same data folder (a restart keeps the preference store).
    void start(ConsentGeography geography) {
        // Only what was written to the data folder carries over, since make builds both the
        // runtime and the SDK anew.
        AdNetworkSettings s;
        s.geography = geography;
        RuntimeOptions o;
        o.data_dir = dir.string();
        o.log_to_stderr = false;
        make(s, o);
    }
    ConsentInformation& info() { return ads->consent(); }

    // Turns the callback into a return value, empty on success, so EXPECT_FALSE(update()) reads as
    // "no error". The callback writes to locals, so it has to arrive before this returns.
    std::optional<AdError> update(ConsentRequestParameters p = {}) {
        // A flag of its own is needed because an empty result means success as well as "not yet".
        bool done = false;
        std::optional<AdError> result;
        info().update(p, [&](std::optional<AdError> e) {
            done = true;
            result = e;
        });
        EXPECT_TRUE(until([&] { return done; }));
        return result;
    }
    // Gives null when loading fails. If `error` is passed it is overwritten either way, and left
    // empty after a success.
    std::shared_ptr<ConsentForm> load_form(std::optional<AdError>* error = nullptr) {
        bool done = false;
        std::shared_ptr<ConsentForm> form;
        ConsentForm::load(*ads, [&](std::shared_ptr<ConsentForm> f, std::optional<AdError> e) {
            done = true;
            form = f;
            if (error) *error = e;
        });
        EXPECT_TRUE(until([&] { return done; }));
        return form;
    }
    // Shows the form, answers it with `taps` and returns the dismissal's error.
    std::optional<AdError> answer(const std::vector<std::string>& taps) {
        auto form = load_form();
        EXPECT_NE(form, nullptr);
        // An error is returned here so that callers expecting none fail too, and the null form is
        // not used.
        if (!form) return AdError();
        bool dismissed = false;
        std::optional<AdError> result;
        form->show([&](std::optional<AdError> e) {
            dismissed = true;
            result = e;
        });
        // Taps look elements up by name on screen, so the form has to be showing first.
        EXPECT_TRUE(until([&] { return screen().form_showing(); }));
        for (const auto& t : taps) tap(t);
        EXPECT_TRUE(until([&] { return dismissed; }));
        EXPECT_FALSE(screen().covered());
        return result;
    }
    TcString stored() {
        std::string text = rt->prefs().get_string("IABTCF_TCString");
        std::string why;
        auto t = TcStringDecoder::decode(text, &why);
        EXPECT_TRUE(t) << why << " in '" << text << "'";
        // A string that does not decode has already failed the test above; the empty value lets
        // the caller go on without touching an empty optional.
        return t.value_or(TcString{});
    }

    std::filesystem::path dir;
};

TEST_F(ConsentTest, FirstRunInTheEeaAsksAndAnyAnswerIsObtainedAcrossARestart) {
    EXPECT_EQ(info().consent_status(), ConsentStatus::Unknown);
    EXPECT_FALSE(update());
    EXPECT_EQ(info().consent_status(), ConsentStatus::Required);
    EXPECT_TRUE(info().is_consent_form_available());

    // "Do not consent" is an answer too: the form was answered, the signals say no.
    EXPECT_FALSE(answer({"ConsentReject"}));
    EXPECT_EQ(info().consent_status(), ConsentStatus::Obtained);
    TcString t = stored();
    for (bool b : t.purpose_consents) EXPECT_FALSE(b);
    // One character per purpose, eleven in all, and it must agree with the encoded string decoded
    // above.
    EXPECT_EQ(rt->prefs().get_string("IABTCF_PurposeConsents"), "00000000000");
    EXPECT_EQ(rt->prefs().get_int("IABTCF_gdprApplies"), 1);
    EXPECT_EQ(rt->prefs().get_int("IABTCF_CmpSdkID"), TcfSignals::kCmpId);
    EXPECT_EQ(rt->prefs().get_int("IABTCF_PolicyVersion"), 4);

    // The second run finds the stored answer, so its update ends in Obtained and the player is not
    // asked again.
    start(ConsentGeography::Eea);
    EXPECT_EQ(info().consent_status(), ConsentStatus::Unknown) << "known only after an update";
    EXPECT_FALSE(update());
    EXPECT_EQ(info().consent_status(), ConsentStatus::Obtained);
}

TEST_F(ConsentTest, ManageOptionsStoresThePurposesThePlayerSwitchedOn) {
    ASSERT_FALSE(update());
    // A tap toggles a purpose. Purpose 4 is tapped twice and ends off, which leaves 1, 3 and 11
    // on: 10100000001, with purpose 1 leftmost.
    EXPECT_FALSE(answer({"ConsentManage", "ConsentPurpose1", "ConsentPurpose3", "ConsentPurpose4",
                         "ConsentPurpose4", "ConsentPurpose11", "ConsentConfirm"}));
    TcString t = stored();
    std::string bits;
    for (int i = 0; i < TcfSignals::kPurposeCount; ++i)
        bits.push_back(t.purpose_consents[static_cast<std::size_t>(i)] ? '1' : '0');
    EXPECT_EQ(bits, "10100000001");
    EXPECT_EQ(rt->prefs().get_string("IABTCF_PurposeConsents"), bits);
    // Records that the answer was given on the second page, the one ConsentManage opens.
    EXPECT_EQ(t.consent_screen, 2);
    // The string has room for more purposes than the form offers, and those nobody was asked about
    // must stay off.
    for (int i = TcfSignals::kPurposeCount; i < TcString::kPurposes; ++i)
        EXPECT_FALSE(t.purpose_consents[static_cast<std::size_t>(i)]);

    // Consent to all, through the first page.
    info().reset();
    ASSERT_FALSE(update());
    EXPECT_EQ(info().consent_status(), ConsentStatus::Required);
    EXPECT_FALSE(answer({"ConsentAccept"}));
    EXPECT_EQ(rt->prefs().get_string("IABTCF_PurposeConsents"), "11111111111");
}

TEST_F(ConsentTest, GeographyDecidesWhetherAFirstRunIsAsked) {
    // SetUp began in the EEA; this starts over on the same folder, where no answer has been stored
    // yet.
    start(ConsentGeography::NotEea);
    ASSERT_FALSE(update());
    EXPECT_EQ(info().consent_status(), ConsentStatus::NotRequired);
    EXPECT_FALSE(info().gdpr_applies());

    // The debug geography counts on a listed test device only.
    ConsentRequestParameters p;
    p.debug_settings.geography = DebugGeography::Eea;
    p.debug_settings.test_device_hashed_ids = {"0123456789ABCDEF0123456789ABCDEF"};
    ASSERT_FALSE(update(p));
    EXPECT_EQ(info().consent_status(), ConsentStatus::NotRequired);
    // The first list named only another device and changed nothing. With this device's own id
    // added, the same debug geography takes effect.
    p.debug_settings.test_device_hashed_ids.push_back(info().device_hashed_id());
    ASSERT_FALSE(update(p));
    EXPECT_EQ(info().consent_status(), ConsentStatus::Required);
    EXPECT_EQ(info().device_hashed_id().size(), 32u);

    // The age tag outweighs geography: the debug settings in p still say EEA, yet the status drops
    // from Required to NotRequired and no form is offered.
    p.tag_for_under_age_of_consent = true;
    ASSERT_FALSE(update(p));
    EXPECT_EQ(info().consent_status(), ConsentStatus::NotRequired);
    EXPECT_FALSE(info().is_consent_form_available());
}

TEST_F(ConsentTest, ErrorsOfTheFlowComeBackThroughTheCallbacks) {
    std::optional<AdError> error;
    // No update has run in this test yet, so loading has to fail.
    EXPECT_EQ(load_form(&error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message(), "Consent information has not been updated yet");

    ASSERT_FALSE(update());
    auto form = load_form();
    ASSERT_NE(form, nullptr);
    bool first = false;
    std::optional<AdError> second;
    bool second_done = false;
    // The first show is left unanswered on purpose, so that the second call meets a form already
    // in use.
    form->show([&](std::optional<AdError>) { first = true; });
    frames(2);
    form->show([&](std::optional<AdError> e) {
        second = e;
        second_done = true;
    });
    ASSERT_TRUE(until([&] { return second_done; }));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->code(), AdErrorCode::AlreadyUsed);
    // The refused second show must not have disturbed the first, which still takes an answer and
    // calls back.
    tap("ConsentReject");
    EXPECT_TRUE(until([&] { return first; }));

    rt->app().set_internet_reachable(false);
    auto offline = update();
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->code(), AdErrorCode::NetworkError);
    // Loading needs the network as well, even though an earlier update in this run succeeded.
    EXPECT_EQ(load_form(&error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), AdErrorCode::NetworkError);
}

TEST_F(ConsentTest, AStoredStringThatDoesNotDecodeIsNoConsent) {
    for (const char* bad :
         {"not a consent string!", "AAAA", "BOEFEAyOEFEAyAHABDENAI4AAAB9vABAASA"}) {
        SCOPED_TRACE(bad);
        // Written straight to the preferences, past the form, as if left there by something else.
        rt->prefs().set_string("IABTCF_TCString", bad);
        ASSERT_FALSE(update());
        // The update succeeds and treats the text as no answer at all, so the player is asked
        // again.
        EXPECT_EQ(info().consent_status(), ConsentStatus::Required);
    }
}

TEST_F(ConsentTest, ACancelledCallbackIsNeverCalled) {
    bool called = false;
    {
        CallbackScope scope;
        // The wrapped callback is tied to the scope, which ends after two frames with the update
        // still under way.
        info().update({}, scope.wrap([&](std::optional<AdError>) { called = true; }));
        frames(2);
    }  // the owner goes, e.g. with its scene
    // Gives the answer time to arrive; otherwise an unset flag would prove nothing. The status
    // below shows that it did arrive.
    seconds(2);
    EXPECT_FALSE(called);
    EXPECT_EQ(info().consent_status(), ConsentStatus::Required) << "the update itself happened";
}

}  // namespace
}  // namespace fl::testing
