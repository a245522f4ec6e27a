#pragma once

#include <cstdint>
#include <string>

#include "core/pausing/pause_marks.hpp"

namespace yipp {

// Marks as the extended attribute "user.yippYippCPU.paused" on a unit's folder below `root`
// (a cgroup hierarchy's mount), holding "<pid>:<start ticks>" of the dog that froze it. A mark
// whose pid now holds no running process, or one that started at another time, is an orphan.
class CgroupPauseMarks : public PauseMarks {
public:
    static constexpr const char* attribute = "user.yippYippCPU.paused";

    // `owner` is this dog's "<pid>:<start ticks>"; `procRoot` where processes are looked up.
    CgroupPauseMarks(std::string root, uint32_t uid, std::string owner,
                     std::string procRoot = "/proc");
    // This process as the owner.
    static std::string ownMark();

    void mark(const std::string& cgroup) override;
    void unmark(const std::string& cgroup) override;
    std::vector<std::string> orphaned() override;
    bool heldByAnotherDog(const std::string& cgroup) override;

private:
    enum class Holder { none, self, livingDog, goneDog };
    Holder holderOf(const std::string& folder) const;

    std::string root_;
    uint32_t uid_;
    std::string owner_;
    std::string procRoot_;
};

}  // namespace yipp
