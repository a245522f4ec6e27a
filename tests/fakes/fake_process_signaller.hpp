/*
 * Stands in for process signalling in tests: a call is logged first, then answered from tables
 * keyed by pid that the test fills beforehand. Quit requests answer through a callback, either
 * before quitApp returns or, while holding is on, when the test releases them, so both orders can
 * be tried.
 */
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
    std::map<int32_t, bool> apps;  // pids whose windows take a quitApp request
    std::vector<Sent> sent;
    std::vector<std::vector<int32_t>> quitAppCalls;
    // While set, quitApp answers wait in `pendingQuitApps` until `answerQuitApps`, as the
    // desktop's do.
    bool holdQuitApps = false;
    std::vector<std::function<void()>> pendingQuitApps;

    SignalResult send(int32_t signal, const ProcessIdentity& process) override {
        sent.push_back({signal, process});
        // Looks up by pid alone, so a scripted result applies whatever the rest of the identity
        // holds; the full identity is still in the log.
        const auto found = results.find(process.pid);
        return found == results.end() ? SignalResult::sent() : found->second;
    }
    bool isAlive(int32_t pid) override {
        const auto found = alive.find(pid);
        return found == alive.end() || found->second;
    }
    void quitApp(std::vector<int32_t> pids, QuitAppDone done) override {
        bool delivered = false;
        for (int32_t pid : pids) {
            const auto found = apps.find(pid);
            // One pid mapped to true is enough: with apps {5: true}, pids {4, 5} give true, while
            // an empty list gives false.
            delivered = delivered || (found != apps.end() && found->second);
        }
        quitAppCalls.push_back(std::move(pids));
        // The answer is fixed here, so changing `apps` while it is held has no effect on it.
        auto answer = [done = std::move(done), delivered] { done(delivered); };
        if (holdQuitApps) {
            pendingQuitApps.push_back(std::move(answer));
        } else {
            answer();
        }
    }
    void answerQuitApps() {
        // Taking the list out first lets a callback call quitApp again: a newly held answer joins
        // the emptied member, not the list being looped over, and waits for the next release.
        auto answers = std::move(pendingQuitApps);
        pendingQuitApps.clear();
        for (auto& answer : answers) answer();
    }

    std::vector<int32_t> sentPIDs() const {
        std::vector<int32_t> pids;
        for (const Sent& call : sent) pids.push_back(call.process.pid);
        return pids;
    }
};

}  // namespace yipp::testing
