// The program's automation interface: exit codes, JSON lines, the prefs tool.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace fl {
namespace {

namespace fs = std::filesystem;

// The status is the program's exit code, or -1 when it did not exit normally, for example when a
// signal ended it.
struct Result {
    int status;
    std::string out;
};

// Runs the program with a shell-quoted argument string, and `env` (NAME='value' ...) set for it;
// stdout captured, stderr with it when asked.
Result run(const std::string& args, bool with_stderr = false, const std::string& env = "") {
    // The environment settings go in front through env, so they hold for this one process and
    // leave the test's own environment alone.
    std::string cmd = (env.empty() ? std::string() : "env " + env + " ") + "'" + FARELINE_BINARY +
                      "' " + args + (with_stderr ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int raw = pclose(p);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

// Each test gets an empty data folder of its own. The process id and test name in its path keep
// tests that run side by side from sharing a store.
struct CliTest : ::testing::Test {
    fs::path dir;
    std::string d;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("fareline-cli-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The leading space lets the option be appended straight to any argument string.
        d = " --data-dir '" + dir.string() + "'";
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(CliTest, BadUsageExitsTwoWithOneLine) {
    // 4294967297 is 2^32 + 1, which would turn into a harmless 1 if it were cut to 32 bits. The
    // data folder option follows each case, so after a bare "--frames" the next word is another
    // option, not a number.
    for (const char* args :
         {"--bogus", "--frames", "--frames -3", "--seconds x", "--headless --seconds 1e300",
          "--seconds 1e300", "--size 12", "--frames 4294967297", "prefs", "prefs set OnlyKey",
          "prefs frobnicate"}) {
        Result r = run(std::string(args) + d, true);
        EXPECT_EQ(r.status, 2) << args;
        // stderr is merged in, so the one line break covers everything the program printed on both
        // streams.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << ": " << r.out;
    }
    EXPECT_EQ(run("--help").status, 0);
    EXPECT_NE(run("--version").out.find("fareline"), std::string::npos);
}

TEST_F(CliTest, HeadlessRunPrintsOneJsonObjectPerLine) {
    Result r = run("--headless --frames 60" + d);
    ASSERT_EQ(r.status, 0);
    std::istringstream in(r.out);
    int lines = 0;
    bool scene = false;
    for (std::string line; std::getline(in, line); ++lines) {
        // parse throws on anything that is not JSON, so one stray line of plain text fails the
        // test.
        auto e = nlohmann::json::parse(line);
        ASSERT_TRUE(e.contains("t") && e.contains("event")) << line;
        // The raw text is compared because the parsed object keeps its keys sorted and no longer
        // knows which one came first.
        EXPECT_EQ(line.rfind("{\"t\":", 0), 0u) << "time comes first: " << line;
        if (e["event"] == "scene" && e["name"] == "Splash") scene = true;
    }
    EXPECT_GT(lines, 0);
    EXPECT_TRUE(scene);
    // A scene that does not exist is a failed run with status 1, unlike the status 2 for bad
    // usage.
    EXPECT_EQ(run("--headless --frames 5 --scene Nowhere" + d).status, 1);
}

TEST_F(CliTest, PrefsToolReadsAndWritesTheGamesStore) {
    ASSERT_EQ(run("prefs set TotalCash 1700" + d).status, 0);
    ASSERT_EQ(run("prefs set-string GameStarter true" + d).status, 0);
    EXPECT_EQ(run("prefs get TotalCash" + d).out, "1700\n");
    EXPECT_EQ(run("prefs get GameStarter" + d).out, "true\n");
    // A key that was never set reads as 0.
    EXPECT_EQ(run("prefs get Missing" + d).out, "0\n");
    // The number does not fit in 32 bits. It is well-formed usage, hence 1 and not 2, and the list
    // read next shows that the old 1700 was kept.
    EXPECT_EQ(run("prefs set TotalCash 99999999999" + d).status, 1);
    auto all = nlohmann::json::parse(run("prefs list" + d).out);
    EXPECT_EQ(all["TotalCash"], 1700);
    // The game sees what the tool wrote: past the privacy panel, the splash goes on to the menu.
    EXPECT_NE(run("--headless --seconds 10" + d).out.find("\"name\":\"mainmenu\""),
              std::string::npos);
    ASSERT_EQ(run("prefs clear" + d).status, 0);
    EXPECT_EQ(nlohmann::json::parse(run("prefs list" + d).out).size(), 0u);
    // A data folder that does not exist yet is made, not silently replaced by memory.
    const std::string fresh = " --data-dir '" + (dir / "new" / "nested").string() + "'";
    // Neither "new" nor "nested" exists, so both levels have to be made. Reading the value back in
    // a second process proves that it reached the disk.
    ASSERT_EQ(run("prefs set LevelPlayed 4" + fresh).status, 0);
    EXPECT_EQ(run("prefs get LevelPlayed" + fresh).out, "4\n");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // program starts.
    std::ofstream(dir / "plain_file") << "x";
    EXPECT_EQ(
        run("prefs set LevelPlayed 4 --data-dir '" + (dir / "plain_file").string() + "'").status,
        1);
}

TEST_F(CliTest, PrefsToolReportsWhatItCouldNotDoAndNeverLosesTheStore) {
    // This first write runs without the limit, so there is a stored value that the failing write
    // could damage.
    ASSERT_EQ(run("prefs set TotalCash 1700" + d).status, 0);
    // Past the file-size limit every write fails as on a full disk (SIGXFSZ ignored, as the
    // kernel then reports the error instead).
    const std::string limited = "bash -c \"trap '' XFSZ; ulimit -f 8; exec '" +
                                std::string(FARELINE_BINARY) +
                                "' prefs set TotalCash 5 --data-dir '" + dir.string() + "'\" 2>&1";
    // The command is started here directly because run() can only put environment settings in
    // front. Both the ignored signal and the size limit survive exec, so they apply to the program
    // itself.
    FILE* p = popen(limited.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf{};
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    const int raw = pclose(p);
    // exec replaced bash, so this is the program's own status.
    EXPECT_EQ(WEXITSTATUS(raw), 1) << out;
    EXPECT_NE(out.find("fareline prefs: "), std::string::npos) << out;
    EXPECT_EQ(run("prefs get TotalCash" + d).out, "1700\n");

    // Bytes that are not text are stored as given and listed escaped.
    ASSERT_EQ(run("prefs set-string Odd \"$(printf '\\377')\"" + d).status, 0);
    // A JSON string must be valid UTF-8, which a lone byte 0xFF (octal 377) is not. It is
    // therefore listed as the four characters \xff.
    Result list = run("prefs list" + d);
    ASSERT_EQ(list.status, 0);
    EXPECT_EQ(nlohmann::json::parse(list.out)["Odd"], "\\xff");

    // A pipe where the store should be is refused, not waited on.
    fs::create_directories(dir / "piped");
    // The pipe bears the store's file name, so the tool meets it when it opens the store.
    ASSERT_EQ(mkfifo((dir / "piped" / "prefs.sqlite3").c_str(), 0644), 0);
    Result piped = run("prefs list --data-dir '" + (dir / "piped").string() + "'", true);
    EXPECT_EQ(piped.status, 1);
    EXPECT_NE(piped.out.find("not a regular file"), std::string::npos) << piped.out;

    // A data folder that is a file stops the game as bad input.
    std::ofstream(dir / "plain") << "x";
    Result game = run("--headless --frames 5 --data-dir '" + (dir / "plain").string() + "'", true);
    EXPECT_EQ(game.status, 1);
    EXPECT_NE(game.out.find("is not a folder"), std::string::npos) << game.out;
}

TEST_F(CliTest, StoryWhoseProgressCannotBeSavedLogsEachKeyOnceAndExitsOne) {
    // With a pipe in the store's place no preference can be saved, however often the game tries.
    ASSERT_EQ(mkfifo((dir / "prefs.sqlite3").c_str(), 0644), 0);
    Result r = run("--headless --autoplay" + d);
    EXPECT_EQ(r.status, 1);
    std::istringstream in(r.out);
    int writes = 0;
    std::map<std::string, int> not_saved;
    bool story = false;
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        // The comparison adds 1 for each "pref" event and 0 for the others.
        writes += e["event"] == "pref";
        story = story || e["event"] == "story";
        // Events without a "text" field give an empty string here instead of an exception.
        const std::string text = e.value("text", "");
        // "preference " is 11 characters long, so the key runs from index 11 to the next space:
        // "preference TotalCash not saved" has that space at 20, which gives 9 characters,
        // "TotalCash".
        if (text.rfind("preference ", 0) == 0 && text.find(" not saved") != std::string::npos)
            ++not_saved[text.substr(11, text.find(' ', 11) - 11)];
    }
    EXPECT_TRUE(story) << "the game plays on";
    // Many writes but one message per key is the point, so the run must have written often enough
    // for repeats to show.
    EXPECT_GT(writes, 50);
    // Without this the loop below would pass on an empty map.
    ASSERT_FALSE(not_saved.empty());
    for (auto& [key, lines] : not_saved) EXPECT_EQ(lines, 1) << key;
}

TEST_F(CliTest, AdNetworkKnobsComeFromTheDataFolderOrTheOptionAndBadOnesGiveOneLine) {
    // Counts the lines that mention the ad network settings and also contain `part`. An empty part
    // is found in any line, so it counts them all.
    auto log_lines = [](const std::string& out, const std::string& part) {
        int n = 0;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.find("ad network settings") != std::string::npos &&
                line.find(part) != std::string::npos)
                ++n;
        return n;
    };
    // The value 7 is reported with its full field name, yet the run goes on and ends with 0.
    std::ofstream(dir / "ad-network.json") << R"({"fill_rate": {"banner": 7}})";
    Result r = run("--headless --frames 3 --scene AdLab" + d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(log_lines(r.out, "fill_rate.banner"), 1) << r.out;

    std::string knobs = (dir / "knobs.json").string();
    std::ofstream(knobs) << R"({"consent_geography": "EEA"})";
    // The bad file from above is still in the data folder, so no message at all means it was not
    // read.
    r = run("--headless --frames 3 --ad-network '" + knobs + "'" + d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(log_lines(r.out, ""), 0) << "the option's file is read instead: " << r.out;

    // A file named by the option but missing costs one line, not the run.
    r = run("--headless --frames 3 --ad-network '" + (dir / "missing.json").string() + "'" + d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(log_lines(r.out, "no such file"), 1) << r.out;
}

TEST_F(CliTest, BrokenCatalogueAssetStopsStartUpNamingFileAndProblem) {
    fs::path assets = dir / "assets";
    fs::create_directories(assets);
    // The text is valid JSON with the wrong content, so the complaint has to come from checking
    // the fields; the output must name currentVehicle.
    std::ofstream(assets / "vehicle_catalogue.json") << "{\"cars\": 3}";
    auto [status, out] =
        run("--headless --frames 5" + d, true, "FARELINE_ASSETS='" + assets.string() + "'");
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("vehicle_catalogue.json"), std::string::npos) << out;
    EXPECT_NE(out.find("currentVehicle"), std::string::npos) << out;
}

TEST_F(CliTest, BadHandlingValueStopsStartUpWithOneLineNamingFileTaxiAndField) {
    fs::path assets = dir / "assets";
    fs::create_directories(assets);
    // The real catalogue is copied so that start-up has nothing to object to before it reaches the
    // handling table.
    fs::copy_file(fs::path(FARELINE_SOURCE_ASSETS) / "vehicle_catalogue.json",
                  assets / "vehicle_catalogue.json");
    std::ifstream in(fs::path(FARELINE_SOURCE_ASSETS) / "handling.json");
    auto table = nlohmann::json::parse(in);
    // Taxis are keyed by their number as a string. Only this one field is changed, so the message
    // can be pinned to it.
    table["2"]["grip"] = 0;
    std::ofstream(assets / "handling.json") << table.dump();
    auto [status, out] =
        run("--headless --frames 5" + d, true, "FARELINE_ASSETS='" + assets.string() + "'");
    EXPECT_EQ(status, 1);
    // Both streams are captured, so nothing else may be printed before the program stops.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("handling.json: taxi 2: grip: must lie between"), std::string::npos) << out;
}

}  // namespace
}  // namespace fl
