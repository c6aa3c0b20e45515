#include "analytics/event_logger.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <utility>

namespace fl {

namespace {

struct LoggerState {
    std::string folder = ".";
    EventLogger::LocalClock clock;
    std::locale locale;
    bool locale_set = false;
};

LoggerState& state() {
    static LoggerState s;
    return s;
}

std::tm local_now() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    return tm;
}

// The user's culture, looked up once: building a locale from the environment is slow.
const std::locale& user_locale() {
    LoggerState& s = state();
    if (!s.locale_set) {
        try {
            s.locale = std::locale("");
        } catch (const std::runtime_error&) {
            s.locale = std::locale::classic();  // the environment names a locale not installed
        }
        s.locale_set = true;
    }
    return s.locale;
}

[[noreturn]] void fail(const char* what, const std::string& path, int err) {
    throw EventLogError(std::string(what) + " " + path + ": " + std::strerror(err));
}

}  // namespace

void EventLogger::set_folder(std::string folder) {
    state().folder = std::move(folder);
}

const std::string& EventLogger::folder() {
    return state().folder;
}

std::string EventLogger::path() {
    std::string p = state().folder;
    p += '/';
    p += kFileName;
    return p;
}

void EventLogger::set_clock(LocalClock clock) {
    state().clock = std::move(clock);
}

void EventLogger::set_locale(const std::locale& locale) {
    state().locale = locale;
    state().locale_set = true;
}

void EventLogger::use_defaults() {
    state().clock = nullptr;
    state().locale_set = false;
}

std::string EventLogger::format_line(const std::tm& local, std::string_view type,
                                     std::string_view message) {
    std::ostringstream out;
    out.imbue(user_locale());
    // The culture's general form: short date, a space, long time.
    out << '[' << std::put_time(&local, "%x %X") << ']' << type << " - " << message;
    return std::move(out).str();
}

void EventLogger::append(std::string_view type, std::string_view message) {
    const LoggerState& s = state();
    std::string line = format_line(s.clock ? s.clock() : local_now(), type, message);
    line += '\n';
    const std::string file = path();
    // Non-blocking: a pipe in the data folder must not stop the game at the open.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) fail("cannot open", file, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail("not a regular file:", file, EINVAL);
    }
    // One write per line: an append is never interleaved with another writer's.
    std::size_t done = 0;
    int err = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            err = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) fail("cannot write", file, err);
}

}  // namespace fl
