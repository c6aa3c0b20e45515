/*
 * Two JSON readers are put through good and bad input here: the simulated ad network's settings
 * and the creatives shown as ads. Good input is checked by the values it yields, bad input through
 * tables that pair a text with a fragment the complaint must contain. Both load functions report
 * trouble as a log line and carry on with defaults, so those tests gather lines through a sink,
 * while CreativeLibrary::parse throws and is tested with a catch. Scratch files go to the temp
 * directory under names that hold the process id.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets.hpp"
#include "engine/log.hpp"
#include "platform/ads/ad_network_settings.hpp"
#include "platform/ads/creative_library.hpp"

namespace fl::testing {
namespace {

// The sink captures this object's address, so it must stay where it was built, and nothing may be
// logged once it is gone. The tests declare it after the Log it listens to, so it is destroyed
// first.
struct LogLines {
    explicit LogLines(Log& log) {
        log.set_stderr(false);
        log.add_sink([this](LogLevel, const std::string& s) { lines.push_back(s); });
    }
    std::vector<std::string> lines;
};

std::string write_temp(const std::string& name, const std::string& text) {
    auto path = std::filesystem::temp_directory_path() /
                ("fareline-" + std::to_string(::getpid()) + "-" + name);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file, so the text is complete before a caller opens the path. Writing the same name again in
    // one process replaces the earlier text.
    std::ofstream(path) << text;
    return path.string();
}

TEST(AdNetworkSettingsTest, TheKnobsFileSetsEveryKnob) {
    auto s = AdNetworkSettings::from_json(nlohmann::json::parse(R"({
        "seed": 9, "latency_seconds": [0.1, 0.3], "timeout_seconds": 4,
        "fill_rate": {"banner": 0.5, "rewarded": 0},
        "fail": {"interstitial": "timeout", "app_open": "network"},
        "reward_order": "close_then_reward", "consent_geography": "EEA",
        "interstitial_close_delay_seconds": 1, "rewarded_seconds": 6})"));
    EXPECT_EQ(s.seed, 9u);
    // The pair is taken in order as least and greatest latency; a reversed pair such as [1, 0.5]
    // is refused in the malformed cases below.
    EXPECT_DOUBLE_EQ(s.latency_min, 0.1);
    EXPECT_DOUBLE_EQ(s.latency_max, 0.3);
    EXPECT_DOUBLE_EQ(s.timeout, 4);
    EXPECT_DOUBLE_EQ(s.format(AdFormat::Banner).fill_rate, 0.5);
    // Zero is a real rate here and must not be mistaken for a missing entry.
    EXPECT_DOUBLE_EQ(s.format(AdFormat::Rewarded).fill_rate, 0);
    EXPECT_EQ(s.format(AdFormat::Interstitial).failure, ForcedFailure::TimedOut);
    EXPECT_EQ(s.format(AdFormat::AppOpen).failure, ForcedFailure::NetworkError);
    EXPECT_EQ(s.reward_order, RewardOrder::CloseThenReward);
    EXPECT_EQ(s.geography, ConsentGeography::Eea);
    EXPECT_DOUBLE_EQ(s.interstitial_close_delay, 1);
    EXPECT_DOUBLE_EQ(s.rewarded_duration, 6);
}

TEST(AdNetworkSettingsTest, TheGeographyIsReadUnderEitherNameInEitherCase) {
    for (const char* text : {R"({"geography": "eea"})", R"({"consent_geography": "EEA"})",
                             R"({"geography": "Eea"})"}) {
        SCOPED_TRACE(text);
        auto s = AdNetworkSettings::from_json(nlohmann::json::parse(text));
        // The defaults give NotEea, as the malformed cases below show, so Eea can only have come
        // from the text.
        EXPECT_EQ(s.geography, ConsentGeography::Eea);
    }
    auto s = AdNetworkSettings::from_json(nlohmann::json::parse(R"({"geography": "not_eea"})"));
    EXPECT_EQ(s.geography, ConsentGeography::NotEea);
}

TEST(AdNetworkSettingsTest, AMalformedFileGivesOneLineNamingTheFieldAndTheDefaults) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {"{ not json", "ad network settings"},
        {R"({"fill_rate": {"banner": 2}})", "fill_rate.banner"},
        {R"({"fill_rate": {"video": 1}})", "no ad format named 'video'"},
        {R"({"latency_seconds": [1, 0.5]})", "latency_seconds"},
        {R"({"fail": {"rewarded": "sometimes"}})", "fail.rewarded"},
        {R"({"consent_geography": "europe"})", "consent_geography"},
        {R"({"geography": 1})", "geography"},
        {R"({"seed": -1})", "seed"},
        {R"({"lag": 1})", "field 'lag': is not a setting"},
        {"[]", "needs an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new log and recorder for each row keep the count of one line per bad file from
        // including earlier rows.
        Log log;
        LogLines seen(log);
        auto path = write_temp("ad-network.json", c.text);
        auto s = AdNetworkSettings::load(path, true, log);
        // This has to be an ASSERT, since the checks below index lines[0].
        ASSERT_EQ(seen.lines.size(), 1u);
        EXPECT_NE(seen.lines[0].find(path), std::string::npos) << seen.lines[0];
        EXPECT_NE(seen.lines[0].find(c.field), std::string::npos) << seen.lines[0];
        // The bad value must not leak into the result: the second row asks for a rate of 2 and
        // still ends with 1.
        EXPECT_DOUBLE_EQ(s.format(AdFormat::Banner).fill_rate, 1);
        EXPECT_EQ(s.geography, ConsentGeography::NotEea);
        std::filesystem::remove(path);
    }
    Log log;
    LogLines seen(log);
    // The second argument says whether the file was asked for by name. With false a missing file
    // is silent; with true the same path gives a line.
    AdNetworkSettings::load("/nonexistent/ad-network.json", false, log);
    EXPECT_TRUE(seen.lines.empty()) << "the data folder's file is optional";
    AdNetworkSettings::load("/nonexistent/ad-network.json", true, log);
    EXPECT_EQ(seen.lines.size(), 1u) << "a file asked for by name is not";
    // A pipe in its place is refused before it is opened, which would wait for a writer.
    const std::string pipe = write_temp("ad-network.pipe", "");
    // write_temp serves only to make up a path here; mkfifo fails if something already exists
    // there, so the file goes first.
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    // Being optional excuses a file that is absent, not one of the wrong kind, so this logs even
    // with false and the count goes from 1 to 2.
    AdNetworkSettings::load(pipe, false, log);
    ASSERT_EQ(seen.lines.size(), 2u);
    EXPECT_NE(seen.lines[1].find("not a regular file"), std::string::npos) << seen.lines[1];
    std::filesystem::remove(pipe);
}

TEST(CreativeLibraryTest, TheAuthoredCreativesAreValidAndBadOnesFallBack) {
    Log log;
    LogLines seen(log);
    auto lib = CreativeLibrary::load(asset_path("ads"), log);
    // A creative file that fails to load logs a line and gets a fallback, so silence shows the
    // authored ones were read. The streamed message is evaluated only on failure, so front() is
    // not reached on an empty list.
    EXPECT_TRUE(seen.lines.empty()) << seen.lines.front();
    for (AdFormat f :
         {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
        ASSERT_FALSE(lib.of(f).empty());
        for (const auto& c : lib.of(f)) {
            EXPECT_FALSE(c.headline.empty());
            EXPECT_FALSE(c.picture.empty()) << c.id;
        }
    }

    // Each row is sound up to the field it names, so the complaint can only be about that field:
    // the third has the headline the second lacks, and the fourth has a link that passes.
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {R"({"creatives": []})", "needs \"creatives\""},
        {R"({"creatives": [{"id": "a", "link": "https://x.net"}]})",
         "entry 0 ('a') field 'headline'"},
        {R"({"creatives": [{"id": "a", "headline": "h", "link": "javascript:void"}]})",
         "field 'link'"},
        {R"({"creatives": [{"id": "a", "headline": "h", "link": "https://x.net", "background": "red"}]})",
         "colour"},
        {R"({"creatives": [{"id": "a", "headline": "h", "link": "https://x.net",
             "picture": [{"shape": "star", "color": "#ffffff"}]}]})",
         "shape 0 field 'shape'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            CreativeLibrary::parse(nlohmann::json::parse(c.text));
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
    auto dir =
        std::filesystem::temp_directory_path() / ("fareline-ads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A full copy of the real folder, with one file then spoiled, shows that the damage stays
    // within one format.
    std::filesystem::copy(asset_path("ads"), dir,
                          std::filesystem::copy_options::overwrite_existing |
                              std::filesystem::copy_options::recursive);
    std::ofstream(dir / "rewarded.json") << "{ broken";
    // The sink is still attached to the same log, so the list is emptied to count only what the
    // next load says.
    seen.lines.clear();
    auto partial = CreativeLibrary::load(dir.string(), log);
    ASSERT_EQ(seen.lines.size(), 1u);
    EXPECT_NE(seen.lines[0].find("rewarded.json"), std::string::npos);
    EXPECT_EQ(partial.of(AdFormat::Rewarded).size(), 1u);
    EXPECT_EQ(partial.of(AdFormat::Rewarded)[0].id, "house-rewarded");
    // Interstitials must match the undamaged load, while rewarded ads are down to the single
    // built-in creative.
    EXPECT_EQ(partial.of(AdFormat::Interstitial)[0].id, lib.of(AdFormat::Interstitial)[0].id);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fl::testing
