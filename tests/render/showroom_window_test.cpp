// The showroom in the window, driven by a script as a player would: what it buys is in the
// save file afterwards, even when the process is killed right after the purchase. Offline, so
// that no ad, which comes when the wall clock says, covers a button the script presses.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

namespace fl::render {
namespace {

namespace fs = std::filesystem;

class ShowroomWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (xvfb-run)";
        dir = fs::temp_directory_path() /
              ("fareline-showroom-win-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // By frame, so a slow machine cannot bunch two presses into one frame.
        std::ofstream(script()) << "# menu, showroom, taxi 1, then its colour 1\n"
                                   "f20 press ShowroomButton\n"
                                   "f40 press NextButton\n"
                                   "f50 press BuyTaxiButton\n"
                                   "f60 press PAINTButton\n"
                                   "f70 press Colour1\n"
                                   "f80 press BuyColourButton\n";
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string script() const { return (dir / "buy.txt").string(); }
    std::string data() const { return (dir / "data").string(); }
    std::string log() const { return (dir / "log.txt").string(); }

    // Taxi 1 owned, with colour 1 bought and fitted, as the save tool shows the file.
    void expect_saved() {
        const std::string dump = (dir / "dump.json").string();
        const std::string cmd = "'" + std::string(FARELINE_BINARY) + "' save dump '" + data() +
                                "/Fareline.dat' > '" + dump + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const auto s = nlohmann::json::parse(std::ifstream(dump));
        EXPECT_EQ(s["currentVehicle"], 1);
        EXPECT_TRUE(s["carCountPurchase"][1].get<bool>());
        EXPECT_EQ(s["carColorIds"][1], 1);
        EXPECT_TRUE(s["car2ColorPurchase"][1].get<bool>());
    }
    std::string log_text() const {
        std::ifstream in(log());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    int saves_logged() const {
        std::ifstream in(log());
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find("Saved") != std::string::npos;
        return n;
    }

    fs::path dir;
};

TEST_F(ShowroomWindow, ScriptedPurchasesReachTheSaveFile) {
    std::ofstream(script(), std::ios::app) << "f95 quit\n";
    const std::string cmd = "'" + std::string(FARELINE_BINARY) +
                            "' --mute --offline --scene mainmenu" + " --data-dir '" + data() +
                            "' --script '" + script() + "' > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    expect_saved();
}

TEST_F(ShowroomWindow, AKillRightAfterThePurchaseKeepsIt) {
    // Long after the second save: a run that misses a step ends on its own and says so,
    // rather than running on until the test's wait gives up.
    std::ofstream(script(), std::ios::app) << "f400 quit\n";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::string d = data(), s = script(), l = log();
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl(FARELINE_BINARY, FARELINE_BINARY, "--mute", "--offline", "--scene", "mainmenu",
                "--data-dir", d.c_str(), "--script", s.c_str(), "--log-file", l.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The taxi and the colour each save once; kill as soon as the second one is logged. A
    // loaded machine with two cores can take long over the menu's first frames, so the wait is
    // generous, and a child that ends on its own is reported as such.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    int status = 0;
    bool ended = false;
    while (saves_logged() < 2 && std::chrono::steady_clock::now() < give_up) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(ended) << "the game ended before its second save, status " << status << "\n"
                        << log_text();
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    ASSERT_EQ(saves_logged(), 2) << log_text();
    ASSERT_TRUE(WIFSIGNALED(status));
    expect_saved();
}

}  // namespace
}  // namespace fl::render
