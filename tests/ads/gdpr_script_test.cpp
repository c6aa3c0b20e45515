#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/gdpr_script.hpp"
#include "ads_manager_fixture.hpp"
#include "platform/ads/consent_information.hpp"
#include "platform/ads/tc_string_decoder.hpp"
#include "platform/ads/tcf_signals.hpp"

namespace fl {
namespace {

class GdprScriptTest : public testing::AdsManagerFixture {
  protected:
    void start(ConsentGeography geography, bool online = true) {
        AdNetworkSettings s = quick();
        s.geography = geography;
        make(s, 4096, online);
        gdpr_object = rt->create("GDPR");
        gdpr = gdpr_object->add<GDPRScript>();
    }
    GameObject* gdpr_object = nullptr;
    GDPRScript* gdpr = nullptr;
};

// The flow loops (load, show, load) while the answer is missing, and ends once it is in.
TEST_F(GdprScriptTest, AsksInTheEeaUntilAnsweredAndStoresDecodableSignals) {
    start(ConsentGeography::Eea);
    ASSERT_TRUE(until([&] { return screen().form_showing(); }, 5));
    EXPECT_EQ(ads->consent().consent_status(), ConsentStatus::Required);
    ASSERT_TRUE(screen().tap("ConsentAccept"));
    seconds(5);
    EXPECT_FALSE(screen().form_showing());  // loaded again, but no longer shown
    EXPECT_EQ(ads->consent().consent_status(), ConsentStatus::Obtained);
    EXPECT_NE(gdpr->_consentForm, nullptr);
    auto tc = TcStringDecoder::decode(rt->prefs().get_string("IABTCF_TCString"));
    ASSERT_TRUE(tc.has_value());
    for (int i = 0; i < TcfSignals::kPurposeCount; ++i)
        EXPECT_TRUE(tc->purpose_consents[static_cast<std::size_t>(i)]) << "purpose " << i + 1;
}

TEST_F(GdprScriptTest, NoFormWhereNoneIsRequiredOrOffline) {
    struct Case {
        ConsentGeography geography;
        bool online;
    };
    for (const Case& c :
         std::vector<Case>{{ConsentGeography::NotEea, true}, {ConsentGeography::Eea, false}}) {
        start(c.geography, c.online);
        seconds(5);
        EXPECT_FALSE(screen().form_showing());
        EXPECT_NE(ads->consent().consent_status(), ConsentStatus::Obtained);
    }
}

// A scene load takes the script away while its update is in flight: nothing reaches it.
TEST_F(GdprScriptTest, ItsCallbacksEndWithIt) {
    start(ConsentGeography::Eea);
    rt->destroy(gdpr_object);
    seconds(5);
    EXPECT_FALSE(screen().form_showing());
    // And while the form is up, the answer still goes where it belongs.
    gdpr_object = rt->create("GDPR");
    gdpr_object->add<GDPRScript>();
    ASSERT_TRUE(until([&] { return screen().form_showing(); }, 5));
    rt->destroy(gdpr_object);
    frames(1);
    ASSERT_TRUE(screen().tap("ConsentAccept"));
    seconds(2);
    EXPECT_EQ(ads->consent().consent_status(), ConsentStatus::Obtained);
}

}  // namespace
}  // namespace fl
