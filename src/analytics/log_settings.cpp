#include "analytics/log_settings.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "analytics/event_logger.hpp"
#include "engine/runtime.hpp"

namespace fl {

void LogSettings::awake() {
    EventLogger::IsActivated = isActive;
    EventLogger::set_folder(runtime().app().data_dir());
    // Made even when the log is switched off, so a player always finds the file to delete.
    const std::string file = EventLogger::path();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        runtime().log().error("LogSettings: cannot create " + file + ": " + std::strerror(errno));
        return;
    }
    ::close(fd);
}

}  // namespace fl
