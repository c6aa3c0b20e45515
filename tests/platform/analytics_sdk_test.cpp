// Our analytics SDK against its real store: what it keeps, that it keeps it through a
// teardown and a kill, and what its dependency check finds and mends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/analytics/analytics_sdk.hpp"
#include "platform/analytics/event_store.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

struct TempDir {
    TempDir() {
        static int n = 0;
        path = fs::temp_directory_path() /
               ("fareline-sdk-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string store() const { return (path / "analytics.sqlite3").string(); }
    fs::path path;
};

std::vector<EventRecord> kept(const std::string& path) {
    std::vector<EventRecord> out;
    EventStore(path, EventStore::Mode::ReadOnly).each([&](const EventRecord& e) {
        out.push_back(e);
    });
    return out;
}

DependencyStatus check(AnalyticsSdk& sdk) {
    std::promise<DependencyStatus> p;
    sdk.check_and_fix_dependencies_async([&p](DependencyStatus s) { p.set_value(s); });
    return p.get_future().get();
}

TEST(AnalyticsSdk, KeepsEventsWithSessionContextAndTypedParameters) {
    TempDir dir;
    int level = 3;
    std::vector<std::string> errors;
    std::string session;
    {
        AnalyticsSdk sdk(
            {dir.store(), std::nullopt},
            [&level] {
                return EventContext{"Gameplay", level};
            },
            [&errors](const std::string& e) { errors.push_back(e); });
        EXPECT_EQ(check(sdk), DependencyStatus::Available);
        sdk.log_event("before_collection");  // collection starts off
        sdk.set_analytics_collection_enabled(true);
        sdk.log_event("Mode_0_Level_1_Started");
        level = 4;
        sdk.log_event(AnalyticsSdk::kEventLevelUp,
                      {{"level", std::int64_t{5}}, {"character", "mrspoon"}, {"acc", 3.14}});
        session = sdk.session_id();
        // No flush: the teardown writes what is still on its way.
    }
    EXPECT_TRUE(errors.empty());
    const auto events = kept(dir.store());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, "Mode_0_Level_1_Started");
    EXPECT_EQ(events[0].session, session);
    EXPECT_EQ(nlohmann::json::parse(events[0].context),
              (nlohmann::json{{"scene", "Gameplay"}, {"levelNumber", 3}}));
    EXPECT_EQ(events[0].params, "{}");
    EXPECT_EQ(nlohmann::json::parse(events[1].context)["levelNumber"], 4);
    const auto p = nlohmann::json::parse(events[1].params);
    EXPECT_EQ(p["level"], 5);
    EXPECT_EQ(p["character"], "mrspoon");
    EXPECT_DOUBLE_EQ(p["acc"].get<double>(), 3.14);
    EXPECT_LE(events[0].time_ms, events[1].time_ms);
    EXPECT_GT(events[0].time_ms, 1'600'000'000'000);  // wall-clock milliseconds
}

TEST(AnalyticsSdk, ResetForgetsKeptEventsAndStartsANewSession) {
    TempDir dir;
    AnalyticsSdk sdk({dir.store(), std::nullopt}, nullptr, nullptr);
    sdk.set_analytics_collection_enabled(true);
    sdk.log_event("a");
    const std::string first = sdk.session_id();
    sdk.reset_analytics_data();
    sdk.log_event("b");
    sdk.flush();
    const auto events = kept(dir.store());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "b");
    EXPECT_NE(events[0].session, first);
}

// What the check reports and what it leaves behind, for the folders a device can hand it.
TEST(AnalyticsSdk, DependencyCheckMendsWhatItCanAndNamesWhatItCannot) {
    TempDir dir;
    {
        // A missing folder is made.
        const std::string store = (dir.path / "new" / "deeper" / "analytics.sqlite3").string();
        AnalyticsSdk sdk({store, std::nullopt}, nullptr, nullptr);
        EXPECT_EQ(check(sdk), DependencyStatus::Available);
        EXPECT_TRUE(fs::exists(store));
    }
    {
        // A store that is not a database is moved aside and a new one started.
        std::ofstream(dir.store()) << "this is not a database, just some bytes of junk......";
        std::vector<std::string> errors;
        AnalyticsSdk sdk({dir.store(), std::nullopt}, nullptr,
                         [&errors](const std::string& e) { errors.push_back(e); });
        EXPECT_EQ(check(sdk), DependencyStatus::Available);
        sdk.set_analytics_collection_enabled(true);
        sdk.log_event("after_repair");
        sdk.flush();
        EXPECT_EQ(kept(dir.store()).size(), 1u);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr("moved aside"));
        int aside = 0;
        for (auto& e : fs::directory_iterator(dir.path))
            aside += e.path().filename().string().starts_with("analytics.sqlite3.corrupt-");
        EXPECT_EQ(aside, 1);
    }
    {
        // A folder that cannot exist (a file stands in its way): nothing is kept, and the
        // events logged anyway are reported lost rather than silently dropped.
        std::ofstream(dir.path / "blocker") << "x";
        const std::string store = (dir.path / "blocker" / "analytics.sqlite3").string();
        std::vector<std::string> errors;
        AnalyticsSdk sdk({store, std::nullopt}, nullptr,
                         [&errors](const std::string& e) { errors.push_back(e); });
        EXPECT_EQ(check(sdk), DependencyStatus::UnavailablePermission);
        sdk.set_analytics_collection_enabled(true);
        sdk.log_event("lost");
        sdk.flush();
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_THAT(errors[1], HasSubstr("1 events not kept"));
    }
    {
        // Tests can make it report any failure, whatever the store.
        AnalyticsSdk sdk({dir.store(), DependencyStatus::UnavailableUpdating}, nullptr, nullptr);
        EXPECT_EQ(check(sdk), DependencyStatus::UnavailableUpdating);
    }
}

// The kill comes while a child process appends in a loop: every append is one transaction,
// so the store the parent finds afterwards is sound and holds whole appends only.
TEST(AnalyticsSdk, StoreSurvivesAKillDuringAWrite) {
    TempDir dir;
    constexpr int kBatch = 50;
    { EventStore create(dir.store()); }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            EventStore store(dir.store());
            std::vector<EventRecord> batch(kBatch);
            for (int n = 0;; ++n) {
                for (int i = 0; i < kBatch; ++i) {
                    batch[static_cast<std::size_t>(i)].event = "e" + std::to_string(n);
                    batch[static_cast<std::size_t>(i)].params =
                        R"({"pad":")" + std::string(200, 'x') + R"("})";
                }
                store.append(batch);
            }
        } catch (...) {
        }
        ::_exit(3);
    }
    // Let it get well into its writing, then kill it without warning.
    std::int64_t seen = 0;
    for (int i = 0; i < 500 && seen < 20 * kBatch; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        try {
            seen = EventStore(dir.store(), EventStore::Mode::ReadOnly).count();
        } catch (const EventStoreError&) {
        }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped before the kill";
    EXPECT_GE(seen, 20 * kBatch);

    EventStore store(dir.store());
    EXPECT_TRUE(store.quick_check());
    const std::int64_t n = store.count();
    EXPECT_GE(n, seen);
    EXPECT_EQ(n % kBatch, 0) << "an append was kept in part";
    store.append(std::vector<EventRecord>(1));
    EXPECT_EQ(store.count(), n + 1);
}

}  // namespace
}  // namespace fl
