#pragma once

#include <string>
#include <vector>

namespace yipp {

// A mark on each unit the dog froze, kept where the kernel keeps the unit (an extended attribute
// on its cgroup), naming the dog that froze it. A start finds what a dog that no longer runs
// left frozen, journal or not, and keeps its hands off what a running one holds. Where the file
// system takes no marks, none are kept and none are found.
class PauseMarks {
public:
    virtual ~PauseMarks() = default;

    virtual void mark(const std::string& cgroup) = 0;
    // Once thawed: its own mark, or a gone dog's; a running dog's stays.
    virtual void unmark(const std::string& cgroup) = 0;
    // The units a dog that no longer runs marked.
    virtual std::vector<std::string> orphaned() = 0;
    // Whether another dog, still running, marked the unit.
    virtual bool heldByAnotherDog(const std::string& cgroup) = 0;
};

}  // namespace yipp
