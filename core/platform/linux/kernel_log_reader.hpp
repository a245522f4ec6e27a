#pragma once

#include <string>
#include <vector>

#include "core/kills/kill_report.hpp"

namespace yipp {

// Reads the kernel's log from /dev/kmsg without waiting, from the moment it was opened on, and
// keeps the out-of-memory kills it tells of. Where the log is closed to the user
// (kernel.dmesg_restrict), it stays closed and tells nothing. One thread at a time.
class KernelLogReader {
public:
    explicit KernelLogReader(const std::string& path = "/dev/kmsg");
    ~KernelLogReader();
    KernelLogReader(const KernelLogReader&) = delete;
    KernelLogReader& operator=(const KernelLogReader&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // The kills logged since the last call, once each.
    std::vector<AnnouncedKill> kills();

private:
    int fd_ = -1;
    std::string partial_;  // a line not yet ended, from a plain file standing in for the log
};

}  // namespace yipp
