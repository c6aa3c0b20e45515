// The analytics service: its queue, its start-up, its drain and what it does when the SDK
// or the event log lets it down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "analytics/analytics_fixture.hpp"
#include "engine/scene_manager.hpp"
#include "platform/analytics/event_store.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using AnalyticsServiceTest = test::AnalyticsFixture;

TEST_F(AnalyticsServiceTest, BeforeInitialisationMomentsAreDroppedAndDirectEventsQueue) {
    make_service();
    make_listener().MenuScreenOpen();
    service->LogEvent("A");
    service->LogEvent("B");
    service->LogEvent("C");
    EXPECT_THAT(service->logEvents, ElementsAre("A", "B", "C"));
    EXPECT_TRUE(sent.empty());
    EXPECT_THAT(log_messages(), ElementsAre("A", "B", "C"));

    // Initialisation sends the login at once, then the backlog one per 0.1 s, oldest first.
    initialise();
    const double t0 = rt->time().unscaled_time;
    ASSERT_THAT(sent_names(), ElementsAre("login"));
    rt.seconds(0.5);
    ASSERT_THAT(sent_names(), ElementsAre("login", "A", "B", "C"));
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(sent[static_cast<std::size_t>(i)].at - t0, 0.1 * i, 1.0 / 60 + 1e-9);
    EXPECT_THAT(log_messages(), ElementsAre("A", "B", "C", "Enabling data collection.",
                                            "Set user properties.", "Logging a login event."));

    // From now on each event goes in the step that reports it.
    listener->MenuScreenOpen();
    service->LogEvent("D");
    EXPECT_THAT(sent_names(), ElementsAre("login", "A", "B", "C", "MainMenu_Screen_Opened", "D"));
    EXPECT_TRUE(service->logEvents.empty());
}

// Events reported while a backlog drains wait their turn behind it: one drain, the same
// spacing throughout, also while the game is paused.
TEST_F(AnalyticsServiceTest, OneDrainAtATimeKeepsTheSpacingAndTheOrder) {
    make_service();
    for (const char* e : {"A", "B", "C"}) service->LogEvent(e);
    initialise();
    rt->set_time_scale(0);
    rt.frames(2);
    service->LogEvent("D");
    service->LogEvent("E");
    rt.frames(1);
    service->LogEvent("F");
    rt.seconds(1.0);
    ASSERT_THAT(sent_names(), ElementsAre("login", "A", "B", "C", "D", "E", "F"));
    for (std::size_t i = 2; i < sent.size(); ++i)
        EXPECT_GE(sent[i].at - sent[i - 1].at, AnalyticsService::kDrainSpacing - 1e-6)
            << sent[i].name << " came too soon after " << sent[i - 1].name;
    EXPECT_FALSE(service->draining());
    EXPECT_TRUE(service->logEvents.empty());
}

TEST_F(AnalyticsServiceTest, FailedDependencyCheckLeavesOneErrorLineAndSendsNothing) {
    make_service(DependencyStatus::UnavailableMissing);
    make_listener();
    rt.frames(30);
    EXPECT_FALSE(service->InitSuccessful);
    EXPECT_FALSE(service->analyticsInitialized);
    EXPECT_EQ(service->dependencyStatus, DependencyStatus::UnavailableMissing);
    EXPECT_EQ(error_lines("Could not resolve all analytics dependencies: UnavailableMissing"), 1);
    EXPECT_EQ(rt.lines.size(), 1u);
    listener->MenuScreenOpen();
    listener->GamePlay_Scene_Opened();
    service->LogEvent("queued for good");
    rt.frames(30);
    EXPECT_TRUE(sent.empty());
    EXPECT_THAT(service->logEvents, ElementsAre("queued for good"));
}

// The event log fails at one line of the start-up (or at every line): that line is lost
// with an error line of its own, and everything else goes on as if it had been written.
TEST(AnalyticsService, AFailedLogWriteAtAnyStartupStepStopsNothing) {
    // Lines in the order they are written: the queued event, the three set-up steps, and
    // an event after initialisation.
    const std::vector<std::string> all{"Q", "Enabling data collection.", "Set user properties.",
                                       "Logging a login event.", "R"};
    constexpr int kEvery = 5;
    for (int failing = 0; failing <= kEvery; ++failing) {
        SCOPED_TRACE("failing line " + std::to_string(failing));
        test::AnalyticsRun run;
        // The failure itself is real: the file is swapped for a folder just before the
        // chosen line is written, and put back before the next one.
        auto put_back = [] {
            const std::string file = EventLogger::path(), held = file + ".held";
            if (fs::is_directory(file)) fs::remove(file);
            if (fs::exists(held)) fs::rename(held, file);
        };
        int call = 0;
        EventLogger::set_clock([&] {
            const std::string file = EventLogger::path();
            if (call == failing || (failing == kEvery && call == 0)) {
                if (fs::exists(file)) fs::rename(file, file + ".held");
                fs::create_directories(file);
            } else if (call == failing + 1 && failing < kEvery) {
                put_back();
            }
            ++call;
            return std::tm{};
        });
        run.make_service();
        run.service->LogEvent("Q");
        run.initialise();
        EXPECT_TRUE(run.service->analyticsInitialized);
        run.service->LogEvent("R");
        EXPECT_THAT(run.sent_names(), ElementsAre("login", "Q", "R"));
        EXPECT_TRUE(run.service->logEvents.empty());
        EXPECT_EQ(run.error_lines("event log line lost"), failing == kEvery ? 5 : 1);
        put_back();
        if (failing < kEvery) {
            std::vector<std::string> expected = all;
            expected.erase(expected.begin() + failing);
            EXPECT_EQ(run.log_messages(), expected);
        }
    }
}

TEST_F(AnalyticsServiceTest, OneServicePerRunMadeOnDemandAndKeptAcrossLoads) {
    AnalyticsService* made = AnalyticsService::shared(*rt);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->object().name, "AnalyticsService");
    EXPECT_EQ(AnalyticsService::shared(*rt), made);
    // A second one removes itself; the first survives the next load.
    rt->create("Copy")->add<AnalyticsService>();
    rt.load("Next", [](Runtime& r) { r.create("Thing"); });
    EXPECT_EQ(rt->find("Copy"), nullptr);
    EXPECT_EQ(rt->find_component<AnalyticsService>(), made);
    EXPECT_EQ(AnalyticsService::Instance, made);
}

// The sample reports no code calls: each writes its line and sends its event directly,
// with its typed parameters, whatever the queue holds.
TEST_F(AnalyticsServiceTest, SampleReportsSendTheirEventsWithTypedParameters) {
    make_service();
    initialise();
    std::vector<EventRecord> kept;
    service->sdk()->set_observer([&kept](const EventRecord& e) { kept.push_back(e); });
    service->AnalyticsProgress();
    service->AnalyticsScore();
    service->AnalyticsGroupJoin();
    service->AnalyticsLevelUp();
    service->LogEvent("direct", "coins", -7);
    ASSERT_EQ(kept.size(), 5u);
    const std::pair<std::string, nlohmann::json> expected[] = {
        {"progress", {{"percent", 0.4}}},
        {"post_score", {{"score", 42}}},
        {"join_group", {{"group_id", "spoon_welders"}}},
        {"level_up", {{"level", 5}, {"character", "mrspoon"}, {"hit_accuracy", 3.14}}},
        {"direct", {{"coins", -7}}},
    };
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i].event, expected[i].first);
        EXPECT_EQ(nlohmann::json::parse(kept[i].params), expected[i].second) << kept[i].params;
    }
    service->ResetAnalyticsData();
    EXPECT_THAT(log_messages(),
                ElementsAre("Enabling data collection.", "Set user properties.",
                            "Logging a login event.", "Logging a progress event.",
                            "Logging a post-score event.", "Logging a group join event.",
                            "Logging a level up event.", "Reset analytics data."));
}

struct AnalyticsServiceStoreTest : test::AnalyticsFixture {
    static RuntimeOptions options() {
        RuntimeOptions o = RuntimeOptions::for_tests();
        o.in_memory_prefs = false;
        return o;
    }
    AnalyticsServiceStoreTest() : test::AnalyticsFixture(options()) {}
};

// A clean quit sends what still waits for its turn and writes every kept event.
TEST_F(AnalyticsServiceStoreTest, ACleanQuitKeepsTheBacklog) {
    make_service();
    for (const char* e : {"A", "B", "C"}) service->LogEvent(e);
    initialise();
    rt->quit();
    rt.frames(1);
    const std::string store = (rt.own_dir / EventStore::kFileName).string();
    std::vector<std::string> kept;
    EventStore(store, EventStore::Mode::ReadOnly).each([&](const EventRecord& e) {
        kept.push_back(e.event);
    });
    EXPECT_THAT(kept, ElementsAre("login", "A", "B", "C"));
}

}  // namespace
}  // namespace fl
