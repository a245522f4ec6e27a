#pragma once

#include <chrono>
#include <map>
#include <string>

#include "core/pausing/pause_system.hpp"

namespace yipp {

// Freezes a unit through its cgroup v2 "cgroup.freeze" and waits for "cgroup.events" to say
// "frozen 1". `root` is where the v2 hierarchy is mounted.
class UnifiedFreezer : public UnitFreezer {
public:
    explicit UnifiedFreezer(std::string root,
                            std::chrono::milliseconds patience = std::chrono::seconds(2));

    bool canFreeze(const std::string& cgroup) override;
    std::optional<std::string> freeze(const std::string& cgroup) override;
    std::optional<std::string> thaw(const std::string& cgroup) override;
    bool isFrozen(const std::string& cgroup) override;

private:
    std::string root_;
    std::chrono::milliseconds patience_;
};

// Freezes a unit's cgroup in the v1 freezer hierarchy ("freezer.state").
class V1Freezer : public UnitFreezer {
public:
    explicit V1Freezer(std::string root,
                       std::chrono::milliseconds patience = std::chrono::seconds(2));

    bool canFreeze(const std::string& cgroup) override;
    std::optional<std::string> freeze(const std::string& cgroup) override;
    std::optional<std::string> thaw(const std::string& cgroup) override;
    bool isFrozen(const std::string& cgroup) override;

private:
    std::string root_;
    std::chrono::milliseconds patience_;
};

// The lowest "cpu.weight" and "io.weight" of a v2 unit, and the values it had before.
class UnifiedWeigher : public UnitWeigher {
public:
    explicit UnifiedWeigher(std::string root);

    bool canWeigh(const std::string& cgroup) override;
    std::optional<std::string> setLowest(const std::string& cgroup) override;
    std::optional<std::string> restore(const std::string& cgroup) override;

private:
    std::string root_;
    std::map<std::string, std::map<std::string, std::string>> before_;  // cgroup -> file -> text
};

}  // namespace yipp
