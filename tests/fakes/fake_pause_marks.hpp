#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/pausing/pause_marks.hpp"

namespace yipp::testing {

// Marks a test lays out: its own, those of a dog that is gone, those of one still running.
class FakePauseMarks : public PauseMarks {
public:
    std::set<std::string> own;
    std::set<std::string> ofGoneDogs;
    std::set<std::string> ofRunningDogs;

    void mark(const std::string& cgroup) override { own.insert(cgroup); }
    void unmark(const std::string& cgroup) override { own.erase(cgroup); }
    std::vector<std::string> orphaned() override { return {ofGoneDogs.begin(), ofGoneDogs.end()}; }
    bool heldByAnotherDog(const std::string& cgroup) override {
        return ofRunningDogs.contains(cgroup);
    }
};

}  // namespace yipp::testing
