/*
 * Implements the platform services: it picks and prepares the data folder, vets links and hands
 * them to the system opener, reports memory, and runs closures queued by other threads. Links pass
 * is_allowed_url before anything is recorded as opened or launched. Closures are queued under a
 * mutex and run later by whoever calls run_posted().
 */
#include "engine/application.hpp"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>

#include "engine/log.hpp"

extern char** environ;

namespace fl {

std::string Application::default_data_dir() {
    char* p = SDL_GetPrefPath("Fareline", "Fareline");
    std::string dir = p ? p : "";
    SDL_free(p);
    // SDL returns null when it cannot provide the folder; the fallback builds one under HOME, or
    // under the working directory when HOME is unset.
    if (dir.empty()) {
        const char* home = std::getenv("HOME");
        dir = std::string(home ? home : ".") + "/.local/share/Fareline/Fareline/";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
    }
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

bool Application::prepare_data_dir(const std::string& dir, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The outcome is judged by what is on disk, not by ec, so a folder that already existed counts
    // as success.
    if (std::filesystem::is_directory(dir)) return true;
    const bool exists = std::filesystem::exists(dir);
    why = "data folder " + dir + (exists ? " is not a folder" : " cannot be created") +
          (ec && !exists ? " (" + ec.message() + ")" : "");
    return false;
}

bool Application::is_allowed_url(std::string_view url) {
    auto starts = [&](std::string_view p) {
        if (url.size() <= p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
        return true;
    };
    if (!(starts("https://") || starts("http://") || starts("market://"))) return false;
    // No control characters or spaces: the link goes to another program as one argument.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Application::open_url(std::string_view url) {
    if (!is_allowed_url(url)) {
        log_.warning("refused to open link: " + std::string(url));
        ++failed_links_;
        return false;
    }
    opened_urls_.emplace_back(url);
    log_.info("open link: " + std::string(url));
    // With links disabled, an accepted link is still recorded and logged, but no process is
    // started.
    if (!links_enabled_) return true;
    std::string arg(url);
    char opener[] = "xdg-open";
    char* argv[] = {opener, arg.data(), nullptr};
    pid_t pid = 0;
    // The link is its own argv entry and no shell is involved, so characters such as & or ; reach
    // the opener unchanged.
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        log_.warning("no system opener for links");
        ++failed_links_;
    }
    // Reaped lazily: the opener exits quickly and we do not wait for the browser.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    return true;
}

int Application::system_memory_mb() const {
    return memory_override_mb_ > 0 ? memory_override_mb_ : SDL_GetSystemRAM();
}

void Application::post(std::function<void()> fn) {
    std::lock_guard lock(post_mutex_);
    posted_.push_back(std::move(fn));
}

void Application::run_posted() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(post_mutex_);
        // Swapping under the lock and running outside it lets a closure call post() without
        // deadlocking; what it posts waits for the next run_posted().
        batch.swap(posted_);
    }
    for (auto& fn : batch) fn();
}

}  // namespace fl
