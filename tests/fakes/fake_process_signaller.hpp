#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/actions/process_signaller.hpp"

namespace yipp::testing {

// Records every call in order; answers from per-pid tables (default: sent, alive, no app).
class FakeProcessSignaller : public ProcessSignaller {
public:
    struct Sent {
        int32_t signal = 0;
        ProcessIdentity process;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    std::map<int32_t, SignalResult> results;
    std::map<int32_t, bool> alive;
    std::map<int32_t, bool> apps;  // pids whose quitApp request is delivered
    std::vector<Sent> sent;
    std::vector<int32_t> quitAppCalls;
    // What happens while the desktop handles the request, e.g. a tick of a nested event loop.
    std::function<void(int32_t pid)> whileQuittingApp;

    SignalResult send(int32_t signal, const ProcessIdentity& process) override {
        sent.push_back({signal, process});
        const auto found = results.find(process.pid);
        return found == results.end() ? SignalResult::sent() : found->second;
    }
    bool isAlive(int32_t pid) override {
        const auto found = alive.find(pid);
        return found == alive.end() || found->second;
    }
    bool quitApp(int32_t pid) override {
        quitAppCalls.push_back(pid);
        if (whileQuittingApp) whileQuittingApp(pid);
        const auto found = apps.find(pid);
        return found != apps.end() && found->second;
    }

    std::vector<int32_t> sentPIDs() const {
        std::vector<int32_t> pids;
        for (const Sent& call : sent) pids.push_back(call.process.pid);
        return pids;
    }
};

}  // namespace yipp::testing
