#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/platform/linux/proc_parsers.hpp"

namespace yipp {

// /proc/meminfo read once a tick for its two readers: the process pass asks first (whether swap
// is in use), the machine state after it (how strained memory is) takes what the pass read.
// Safe to use from any thread.
class SharedMeminfo {
public:
    // `readFile` reads the whole file into its argument; false when it cannot.
    explicit SharedMeminfo(std::function<bool(std::string&)> readFile);
    static std::shared_ptr<SharedMeminfo> fromProc(const std::string& procRoot);

    // A new process pass: what an earlier one read is stale.
    void startProcessPass();
    // Read on the first call of a pass and kept for the machine state.
    std::optional<procfs::Meminfo> forProcessPass();
    // What this tick's process pass read, else a new read; either way nothing is kept after.
    std::optional<procfs::Meminfo> forMachineState();

private:
    std::optional<procfs::Meminfo> readNow();

    std::function<bool(std::string&)> readFile_;
    std::mutex mutex_;
    std::optional<std::optional<procfs::Meminfo>> kept_;  // engaged once this pass read it
    std::string text_;
};

}  // namespace yipp
