/*
 * Simulates in memory the freezing, weighing and signalling of processes, so that pausing can be
 * tested without touching real ones. Tests fill the public sets and maps to choose the answers,
 * and read them back to see the resulting state. Calls that act add a line to the log, while calls
 * that only ask leave none. Fakes given the same log pointer write into one sequence, which shows
 * the order of steps across them.
 */
#pragma once

#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/pausing/pause_system.hpp"

namespace yipp::testing {

// A freezer over a set of units that exist; records every call as "freeze <cgroup>" and the
// like, into a log that several fakes may share.
class FakeUnitFreezer : public UnitFreezer {
public:
    // The name starts each log line, which tells two freezers on one log apart. The log is not
    // owned and must outlive the fake.
    FakeUnitFreezer(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}

    std::set<std::string> usable;  // units this freezer can act on
    std::set<std::string> frozen;
    std::map<std::string, std::string> freezeFailures;  // cgroup -> what the system says
    std::map<std::string, std::string> thawFailures;
    std::function<void(const std::string&)> beforeFreeze;  // sees the world as the freeze does

    bool canFreeze(const std::string& cgroup) override { return usable.contains(cgroup); }
    std::optional<std::string> freeze(const std::string& cgroup) override {
        // Runs before the log line and the change to frozen, so a hook still finds the unit as it
        // was.
        if (beforeFreeze) beforeFreeze(cgroup);
        log_->push_back(name_ + " freeze " + cgroup);
        // The attempt is already logged by now; a listed failure returns its text and leaves
        // frozen unchanged.
        if (const auto found = freezeFailures.find(cgroup); found != freezeFailures.end())
            return found->second;
        frozen.insert(cgroup);
        return std::nullopt;
    }
    std::optional<std::string> thaw(const std::string& cgroup) override {
        log_->push_back(name_ + " thaw " + cgroup);
        // A unit whose thaw fails stays in frozen.
        if (const auto found = thawFailures.find(cgroup); found != thawFailures.end())
            return found->second;
        frozen.erase(cgroup);
        return std::nullopt;
    }
    bool isFrozen(const std::string& cgroup) override { return frozen.contains(cgroup); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// Logs like the freezer, as "<name> lowest <cgroup>" and "<name> restore <cgroup>", but has no
// failure table: both calls succeed.
class FakeUnitWeigher : public UnitWeigher {
public:
    FakeUnitWeigher(std::string name, std::vector<std::string>* log)
        : name_(std::move(name)), log_(log) {}

    std::set<std::string> usable;
    std::set<std::string> lowest;

    bool canWeigh(const std::string& cgroup) override { return usable.contains(cgroup); }
    std::optional<std::string> setLowest(const std::string& cgroup) override {
        log_->push_back(name_ + " lowest " + cgroup);
        lowest.insert(cgroup);
        return std::nullopt;
    }
    std::optional<std::string> restore(const std::string& cgroup) override {
        log_->push_back(name_ + " restore " + cgroup);
        lowest.erase(cgroup);
        return std::nullopt;
    }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// Processes by pid: where they sit, what each signal answers, which are stopped. Logs
// "STOP 12", "CONT 12", "nice 12".
class FakeProcessHolder : public ProcessHolder {
public:
    explicit FakeProcessHolder(std::vector<std::string>* log) : log_(log) {}

    std::map<int32_t, UnitPlace> places;
    std::map<int32_t, SignalResult> results;  // default: sent
    // Ordered by pid and then start ticks, so pid 12 started at tick 100 and pid 12 started at
    // tick 200 are separate entries. The maps above go by pid alone.
    std::set<ProcessIdentity, bool (*)(const ProcessIdentity&, const ProcessIdentity&)> stopped{
        [](const ProcessIdentity& a, const ProcessIdentity& b) {
            return std::tie(a.pid, a.startTicks) < std::tie(b.pid, b.startTicks);
        }};

    UnitPlace placeOf(const ProcessIdentity& process) override {
        const auto found = places.find(process.pid);
        return found == places.end() ? UnitPlace{} : found->second;
    }
    SignalResult signal(int32_t signal, const ProcessIdentity& process) override {
        log_->push_back(std::string(signal == SIGSTOP   ? "STOP "
                                    : signal == SIGCONT ? "CONT "
                                                        : "SIG ") +
                        std::to_string(process.pid));
        const auto found = results.find(process.pid);
        const SignalResult result = found == results.end() ? SignalResult::sent() : found->second;
        // Only a signal that was sent changes the stopped set. With another result configured for
        // pid 12, SIGSTOP still logs "STOP 12" but isStopped stays false.
        if (result == SignalResult::sent()) {
            if (signal == SIGSTOP) stopped.insert(process);
            if (signal == SIGCONT) stopped.erase(process);
        }
        return result;
    }
    bool isStopped(const ProcessIdentity& process) override { return stopped.contains(process); }
    // Only logs and succeeds; the results map applies to signals alone.
    std::optional<std::string> lowerPriority(const ProcessIdentity& process) override {
        log_->push_back("nice " + std::to_string(process.pid));
        return std::nullopt;
    }

private:
    std::vector<std::string>* log_;
};

}  // namespace yipp::testing
