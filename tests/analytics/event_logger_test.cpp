// The event log's file and line layout, with a fixed clock and culture.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>

#include "analytics/analytics_service.hpp"
#include "analytics/event_logger.hpp"
#include "analytics/log_settings.hpp"
#include "support/test_runtime.hpp"

namespace fl {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A std::tm counts years from 1900 and months and days of the year from 0, so 11 is December and
// 351 is the 352nd day: Friday 18 December 2026, 10:15:02. The week day and year day are filled in
// by hand because nothing here normalises the struct.
std::tm fixed_time() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 18;
    t.tm_hour = 10;
    t.tm_min = 15;
    t.tm_sec = 2;
    t.tm_wday = 5;
    t.tm_yday = 351;
    return t;
}

// A culture that writes day.month.year and a 24-hour clock, as many do.
class DayFirstTime : public std::time_put<char> {
  protected:
    iter_type do_put(iter_type out, std::ios_base&, char_type, const std::tm* t, char format,
                     char) const override {
        char buf[32];
        // Only 'x', the date, is told apart; any other conversion gets the time of day. For the
        // fixed time that yields "18.12.2026" and "10:15:02".
        const char* f = format == 'x' ? "%d.%m.%Y" : "%H:%M:%S";
        const std::size_t n = std::strftime(buf, sizeof buf, f, t);
        // strftime returns the length without the closing null, so just the text reaches the
        // output.
        return std::copy(buf, buf + n, out);
    }
};

// Line ends are dropped, and a file that cannot be opened gives an empty list instead of an error.
std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The logger's switch, folder, clock and locale are static, so each test sets them up afresh and
// puts the defaults back for whatever runs next in the process.
struct EventLoggerTest : ::testing::Test {
    void SetUp() override {
        EventLogger::IsActivated = true;
        EventLogger::set_folder(rt.own_dir.string());
        EventLogger::set_clock(fixed_time);
        EventLogger::set_locale(std::locale::classic());
    }
    void TearDown() override {
        EventLogger::use_defaults();
        EventLogger::IsActivated = true;
    }
    // As a member it is built before SetUp and destroyed after TearDown, so its folder is there
    // whenever the logger points at it.
    test::TestRuntime rt;
};

TEST_F(EventLoggerTest, LineLayoutFollowsTheCulture) {
    // The locale built with DayFirstTime owns the facet and deletes it with its last copy.
    struct Case {
        std::locale culture;
        std::string message;
        std::string line;
    } cases[] = {
        {std::locale::classic(), "MainMenu_Screen_Opened",
         "[12/18/26 10:15:02]AnalyticsService - MainMenu_Screen_Opened"},
        {std::locale(std::locale::classic(), new DayFirstTime), "Mode_0_Level_:1_closed",
         "[18.12.2026 10:15:02]AnalyticsService - Mode_0_Level_:1_closed"},
        // Written unchanged, also when empty.
        {std::locale::classic(), "", "[12/18/26 10:15:02]AnalyticsService - "},
    };
    for (const Case& c : cases) {
        // format_line is given the time but no culture, so the locale has to be set before each
        // call.
        EventLogger::set_locale(c.culture);
        EXPECT_EQ(EventLogger::format_line(fixed_time(), "AnalyticsService", c.message), c.line);
    }
    // Through the file: the caller's type names the line, one line per call, in order.
    EventLogger::set_locale(std::locale::classic());
    // Setting the logger up and formatting lines must not create the file; the first Log does.
    EXPECT_FALSE(fs::exists(EventLogger::path()));
    const AnalyticsService service;  // only its type is used
    EventLogger::Log(service, "first");
    EventLogger::Log(service, "second");
    EXPECT_THAT(lines_of(EventLogger::path()),
                ::testing::ElementsAre("[12/18/26 10:15:02]AnalyticsService - first",
                                       "[12/18/26 10:15:02]AnalyticsService - second"));
    // The namespace is left out of the name: fl::LogSettings gives "LogSettings".
    EXPECT_EQ(EventLogger::type_name<LogSettings>(), "LogSettings");
    EXPECT_EQ(EventLogger::type_name<int>(), "int");
}

TEST_F(EventLoggerTest, SwitchedOffWritesNothingButLogSettingsStillMakesTheFile) {
    EventLogger::IsActivated = false;
    EventLogger::Log(0, "nothing");
    EXPECT_FALSE(fs::exists(EventLogger::path()));

    GameObject* o = rt->create("LogSettings");
    // The object is inactive while the component is added, so isActive can be changed before
    // activation acts on it.
    o->set_active(false);
    o->add<LogSettings>()->isActive = false;
    o->set_active(true);
    EXPECT_FALSE(EventLogger::IsActivated);
    ASSERT_TRUE(fs::exists(EventLogger::path()));
    EXPECT_EQ(fs::file_size(EventLogger::path()), 0u);
    EventLogger::Log(0, "still nothing");
    EXPECT_EQ(fs::file_size(EventLogger::path()), 0u);

    // Switched on again by the next settings object; an existing file is kept as it is.
    EventLogger::IsActivated = true;
    EventLogger::Log(0, "kept");
    // This component keeps its default isActive, and the single line counted below shows that the
    // file was not emptied.
    rt->create("LogSettings2")->add<LogSettings>();
    EXPECT_TRUE(EventLogger::IsActivated);
    EXPECT_EQ(lines_of(EventLogger::path()).size(), 1u);
}

TEST_F(EventLoggerTest, AFailedWriteNamesTheFile) {
    // The folder takes the file's own path, so opening it for writing has to fail.
    fs::create_directories(EventLogger::path());  // a folder where the file should be
    try {
        EventLogger::Log(0, "lost");
        FAIL() << "no error";
    } catch (const EventLogError& e) {
        EXPECT_THAT(e.what(), HasSubstr(EventLogger::path()));
    }
}

TEST_F(EventLoggerTest, APipeWhereTheFileShouldBeIsRefusedWithoutWaiting) {
    // Opening a pipe for writing normally waits until someone opens it for reading, and at first
    // nobody does.
    ASSERT_EQ(::mkfifo(EventLogger::path().c_str(), 0644), 0);
    EXPECT_THROW(EventLogger::Log(0, "lost"), EventLogError);  // blocked forever before
    // With O_NONBLOCK the reading end opens at once. From here a writer would no longer be held
    // up, so the second refusal must come from the check of the file's type.
    const int reader = ::open(EventLogger::path().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    try {
        EventLogger::Log(0, "lost");
        FAIL() << "wrote into a pipe";
    } catch (const EventLogError& e) {
        EXPECT_THAT(e.what(), HasSubstr("not a regular file"));
    }
    ::close(reader);
}

}  // namespace
}  // namespace fl
