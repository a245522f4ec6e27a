#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/signal_system.hpp"

namespace yipp::testing {

// Logs every call by name. Each operation answers its scripted value when one is set, else
// asks `inner` (a real system, for live tests), else succeeds with a quiet default.
class FakeSignalSystem : public SignalSystem {
public:
    std::shared_ptr<SignalSystem> inner;
    std::optional<int> openResult;
    std::optional<int> sendResult;
    std::optional<int> killResult;
    std::optional<std::optional<uint64_t>> start;
    std::vector<std::string> calls;

    int pidfdOpen(int32_t pid) override {
        calls.push_back("pidfdOpen");
        if (openResult) return *openResult;
        return inner ? inner->pidfdOpen(pid) : 7;
    }
    int pidfdSendSignal(int pidfd, int signal) override {
        calls.push_back("pidfdSendSignal");
        if (sendResult) return *sendResult;
        return inner ? inner->pidfdSendSignal(pidfd, signal) : 0;
    }
    int kill(int32_t pid, int signal) override {
        calls.push_back("kill");
        if (killResult) return *killResult;
        return inner ? inner->kill(pid, signal) : 0;
    }
    void closeDescriptor(int fd) override {
        calls.push_back("closeDescriptor");
        if (inner) inner->closeDescriptor(fd);
    }
    std::optional<uint64_t> startTicks(int32_t pid) override {
        calls.push_back("startTicks");
        if (start) return *start;
        return inner ? inner->startTicks(pid) : std::nullopt;
    }
};

}  // namespace yipp::testing
