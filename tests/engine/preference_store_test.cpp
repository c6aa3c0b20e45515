#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/log.hpp"
#include "engine/preference_store.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path =
            fs::temp_directory_path() /
            ("fareline-prefs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string db() const { return (path / "prefs.sqlite3").string(); }
};

TEST(PreferenceStore, DefaultsTypesAndCaseSensitiveKeys) {
    Log log;
    log.set_stderr(false);
    PreferenceStore s("", log);
    EXPECT_EQ(s.get_int("TotalCash"), 0);
    EXPECT_EQ(s.get_int("TotalCash", 7), 7);
    EXPECT_EQ(s.get_string("GameStarter"), "");
    s.set_int("TotalCash", -2147483647 - 1);
    s.set_int("totalcash", 5);
    EXPECT_EQ(s.get_int("TotalCash"), -2147483647 - 1);
    EXPECT_EQ(s.get_int("totalcash"), 5);
    s.set_string("GameStarter", "true");
    EXPECT_EQ(s.get_string("GameStarter"), "true");
    EXPECT_EQ(s.get_int("GameStarter"), 0);  // a text read as an integer gives the default
    s.delete_all();
    EXPECT_FALSE(s.has_key("TotalCash"));
    EXPECT_EQ(s.get_string("GameStarter"), "");
}

TEST(PreferenceStore, WritesSurviveReopenAndDeleteAllToo) {
    TempDir d;
    Log log;
    log.set_stderr(false);
    {
        PreferenceStore s(d.db(), log);
        s.set_int("LevelPlayed", 7);
        s.set_string("GameStarter", "true");
        s.set_int("LevelPlayed", 8);
    }
    {
        PreferenceStore s(d.db(), log);
        EXPECT_EQ(s.get_int("LevelPlayed"), 8);
        EXPECT_EQ(s.get_string("GameStarter"), "true");
        s.delete_all();
    }
    PreferenceStore s(d.db(), log);
    EXPECT_TRUE(s.entries().empty());
}

TEST(PreferenceStore, CorruptDatabaseIsMovedAsideAndStoreStartsEmpty) {
    TempDir d;
    {
        std::ofstream f(d.db(), std::ios::binary);
        f << "this is not a database, just some bytes that happen to be here....";
    }
    Log log;
    log.set_stderr(false);
    std::vector<std::string> lines;
    log.add_sink([&](LogLevel lv, const std::string& t) {
        if (lv == LogLevel::Error) lines.push_back(t);
    });
    PreferenceStore s(d.db(), log);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("moved aside"), std::string::npos);
    EXPECT_EQ(s.get_int("TotalCash"), 0);
    s.set_int("TotalCash", 3);
    int aside = 0;
    for (auto& e : fs::directory_iterator(d.path))
        aside += e.path().filename().string().find(".corrupt-") != std::string::npos;
    EXPECT_EQ(aside, 1);
    PreferenceStore again(d.db(), log);
    EXPECT_EQ(again.get_int("TotalCash"), 3);
}

}  // namespace
}  // namespace fl
