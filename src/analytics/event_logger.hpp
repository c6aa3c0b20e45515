#pragma once
// The plain-text event log: one line per entry, appended to "EventLog.txt" in the data
// folder by one open-append-close each, so the file is whole up to the last line written
// even if the game is killed. Main thread only.
#include <ctime>
#include <functional>
#include <locale>
#include <stdexcept>
#include <string>
#include <string_view>

namespace fl {

// A line that could not be written: says which file and why.
class EventLogError : public std::runtime_error {
  public:
    explicit EventLogError(const std::string& what) : std::runtime_error(what) {}
};

class EventLogger {
  public:
    static constexpr std::string_view kFileName = "EventLog.txt";

    // On from the first use; a LogSettings object may switch it off.
    static inline bool IsActivated = true;

    // Appends "[<local date and time>]<type name of T> - <message>". Nothing while switched
    // off. Throws EventLogError when the file cannot be opened or written (it is closed
    // either way): the caller decides what a lost line means.
    template <class T>
    static void Log(const T& /*type*/, std::string_view message) {
        if (!IsActivated) return;
        append(type_name<T>(), message);
    }

    // The folder the file lives in: the runtime's data folder.
    static void set_folder(std::string folder);
    static const std::string& folder();
    static std::string path();

    // The clock (local broken-down time) and the culture the time stamp is written in.
    // The defaults are the system clock and the user's locale.
    using LocalClock = std::function<std::tm()>;
    static void set_clock(LocalClock clock);
    static void set_locale(const std::locale& locale);
    static void use_defaults();

    // The line without its line break.
    static std::string format_line(const std::tm& local, std::string_view type,
                                   std::string_view message);

    // The type's name as the log shows it: without the game's own namespace.
    template <class T>
    static constexpr std::string_view type_name() {
        constexpr std::string_view f = __PRETTY_FUNCTION__;
        constexpr std::string_view key = "T = ";
        constexpr auto start = f.find(key) + key.size();
        constexpr auto end = f.find_first_of(";]", start);
        constexpr std::string_view full = f.substr(start, end - start);
        constexpr std::string_view own = "fl::";
        if constexpr (full.substr(0, own.size()) == own) return full.substr(own.size());
        return full;
    }

  private:
    static void append(std::string_view type, std::string_view message);
};

}  // namespace fl
