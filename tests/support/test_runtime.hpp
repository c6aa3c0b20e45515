#pragma once
// A runtime for tests: preferences in memory, log lines captured, fixed frames.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/scene_manager.hpp"

namespace fl::test {

struct TestRuntime {
    explicit TestRuntime(RuntimeOptions o = RuntimeOptions::for_tests())
        : rt(std::make_unique<Runtime>(o)) {
        rt->log().add_sink([this](LogLevel, const std::string& t) { lines.push_back(t); });
    }
    Runtime& operator*() { return *rt; }
    Runtime* operator->() { return rt.get(); }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) rt->frame(dt);
    }
    // Runs frames until game time has advanced by `seconds`.
    void seconds(double s, double dt = 1.0 / 60.0) { frames(static_cast<int>(s / dt + 0.5), dt); }
    bool logged(const std::string& needle) const {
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

    std::unique_ptr<Runtime> rt;
    std::vector<std::string> lines;
};

}  // namespace fl::test
