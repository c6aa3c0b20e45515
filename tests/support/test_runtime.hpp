#pragma once
// A runtime for tests: preferences in memory, log lines captured, fixed frames.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"

namespace fl::test {

struct TestRuntime {
    explicit TestRuntime(RuntimeOptions o = RuntimeOptions::for_tests()) {
        // Never the player's own data folder: a fresh one per runtime.
        if (o.data_dir.empty()) {
            static int counter = 0;
            own_dir =
                std::filesystem::temp_directory_path() /
                ("fareline-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
            std::filesystem::remove_all(own_dir);
            std::filesystem::create_directories(own_dir);
            o.data_dir = own_dir.string();
        }
        rt = std::make_unique<Runtime>(o);
        rt->log().add_sink([this](LogLevel, const std::string& t) {
            std::lock_guard lock(lines_mutex);
            lines.push_back(t);
        });
    }
    ~TestRuntime() {
        rt.reset();
        if (!own_dir.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(own_dir, ec);
        }
    }
    TestRuntime(const TestRuntime&) = delete;
    TestRuntime& operator=(const TestRuntime&) = delete;
    Runtime& operator*() { return *rt; }
    Runtime* operator->() { return rt.get(); }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) rt->frame(dt);
    }
    // Runs frames until game time has advanced by `seconds`.
    void seconds(double s, double dt = 1.0 / 60.0) { frames(static_cast<int>(s / dt + 0.5), dt); }
    // Safe while other threads log.
    bool logged(const std::string& needle) const {
        std::lock_guard lock(lines_mutex);
        for (auto& l : lines)
            if (l.find(needle) != std::string::npos) return true;
        return false;
    }
    // Registers a one-step scene and loads it (it takes effect at the end of the next frame).
    void load(const std::string& name, std::function<void(Runtime&)> build) {
        if (rt->scenes().index_of(name) < 0)
            rt->scenes().register_scene(
                name, [build](SceneBuild& b) { b.step([build, &r = b.runtime] { build(r); }); });
        rt->scenes().load(name);
        rt->frame(1.0 / 60.0);
    }

    std::filesystem::path own_dir;
    std::unique_ptr<Runtime> rt;
    std::vector<std::string> lines;
    mutable std::mutex lines_mutex;
};

}  // namespace fl::test
