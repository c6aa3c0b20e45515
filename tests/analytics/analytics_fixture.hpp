#pragma once
// A runtime with an analytics service whose SDK reports every event it keeps, and the
// event log's lines without their time stamps.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "analytics/analytics_listener.hpp"
#include "analytics/analytics_service.hpp"
#include "analytics/event_logger.hpp"
#include "platform/analytics/analytics_sdk.hpp"
#include "support/test_runtime.hpp"

namespace fl::test {

struct AnalyticsRun {
    struct Sent {
        double at;  // real time of the run
        std::string name;
    };

    explicit AnalyticsRun(RuntimeOptions o = RuntimeOptions::for_tests()) : rt(o) {}
    ~AnalyticsRun() {
        rt.rt.reset();  // the service goes before its folder does
        EventLogger::use_defaults();
        EventLogger::IsActivated = true;
    }

    // The service, created the way a scene places it; it has not initialised yet.
    AnalyticsService& make_service(std::optional<DependencyStatus> check = std::nullopt) {
        GameObject* o = rt->create("AnalyticsService");
        o->set_active(false);
        service = o->add<AnalyticsService>();
        service->sdk_check_result = check;
        o->set_active(true);
        service->sdk()->set_observer([this](const EventRecord& e) {
            sent.push_back({rt->time().unscaled_time, e.event});
        });
        return *service;
    }
    AnalyticsListener& make_listener() {
        listener = rt->create("AnalyticsListener")->add<AnalyticsListener>();
        return *listener;
    }
    // The dependency check answers on the main thread, in the next frame.
    void initialise() {
        rt.frames(1);
        EXPECT_TRUE(service->InitSuccessful);
    }

    std::vector<std::string> sent_names() const {
        std::vector<std::string> out;
        for (auto& s : sent) out.push_back(s.name);
        return out;
    }
    std::vector<std::string> log_messages() const {
        std::vector<std::string> out;
        std::ifstream in(EventLogger::path());
        for (std::string l; std::getline(in, l);) {
            const auto at = l.find("]AnalyticsService - ");
            out.push_back(at == std::string::npos ? "?" + l : l.substr(at + 20));
        }
        return out;
    }
    int error_lines(const std::string& needle) const {
        int n = 0;
        for (auto& l : rt.lines) n += l.find(needle) != std::string::npos;
        return n;
    }

    TestRuntime rt;
    AnalyticsService* service = nullptr;
    AnalyticsListener* listener = nullptr;
    std::vector<Sent> sent;
};

struct AnalyticsFixture : ::testing::Test, AnalyticsRun {
    explicit AnalyticsFixture(RuntimeOptions o = RuntimeOptions::for_tests()) : AnalyticsRun(o) {}
};

}  // namespace fl::test
