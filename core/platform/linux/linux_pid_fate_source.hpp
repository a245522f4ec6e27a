#pragma once

#include <string>

#include "core/kills/announced_kill_check.hpp"
#include "core/platform/linux/proc_directory.hpp"

namespace yipp {

// A pid's fate from /proc/<pid>/stat: its state letter, its exiting flag and its start time.
class LinuxPidFateSource : public PidFateSource {
public:
    explicit LinuxPidFateSource(const std::string& procRoot = "/proc");

    PidNow now(int32_t pid) override;

private:
    ProcDirectory proc_;
};

}  // namespace yipp
