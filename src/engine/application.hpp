#pragma once
// What the platform gives the game: data folder, links, screen, memory, reachability, and a
// queue of closures that other threads hand to the main thread.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fl {

class Log;

class Application {
  public:
    explicit Application(Log& log) : log_(log) {}

    const std::string& data_dir() const { return data_dir_; }
    void set_data_dir(std::string dir) { data_dir_ = std::move(dir); }
    // The per-user data folder of this game, created when missing.
    static std::string default_data_dir();
    // Creates the data folder when missing. False, with why, when the path is not a folder
    // or cannot be made one.
    static bool prepare_data_dir(const std::string& dir, std::string& why);

    // Opens an http, https or market link with the system opener; refuses anything else.
    // Returns whether the link was accepted.
    bool open_url(std::string_view url);
    static bool is_allowed_url(std::string_view url);
    void set_links_enabled(bool on) { links_enabled_ = on; }  // headless runs only log links
    const std::vector<std::string>& opened_urls() const { return opened_urls_; }
    // Links refused or with no opener to hand them to, so far.
    unsigned failed_links() const { return failed_links_; }

    int screen_width() const { return screen_w_; }
    int screen_height() const { return screen_h_; }
    void set_screen_size(int w, int h) {
        screen_w_ = w;
        screen_h_ = h;
    }
    int sleep_timeout = -2;  // -1 never sleep, -2 system setting

    int system_memory_mb() const;
    void set_system_memory_mb(int mb) { memory_override_mb_ = mb; }

    bool internet_reachable() const { return reachable_; }
    void set_internet_reachable(bool on) { reachable_ = on; }

    // Thread-safe: runs fn on the main thread during the next frame.
    void post(std::function<void()> fn);
    void run_posted();

  private:
    Log& log_;
    std::string data_dir_;
    bool links_enabled_ = false;
    std::vector<std::string> opened_urls_;
    unsigned failed_links_ = 0;
    int screen_w_ = 1280, screen_h_ = 720;
    int memory_override_mb_ = 0;
    bool reachable_ = true;
    std::mutex post_mutex_;
    std::vector<std::function<void()>> posted_;
};

}  // namespace fl
