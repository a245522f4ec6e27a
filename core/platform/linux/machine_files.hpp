#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/linux/proc_directory.hpp"

namespace yipp {

// The files the machine state comes from: /proc and /sys, and the processors online.
class MachineFiles {
public:
    enum class Root { proc, sys };

    virtual ~MachineFiles() = default;
    // Reads a whole file below a root into `text`. False when it cannot be read.
    virtual bool read(Root root, const char* path, std::string& text) = 0;
    // The same for a file read every tick, which may stay open between reads.
    virtual bool readEveryTick(Root root, const char* path, std::string& text) {
        return read(root, path, text);
    }
    // The sorted names in a folder below a root that start with `prefix`.
    virtual std::vector<std::string> list(Root root, const char* folder,
                                          std::string_view prefix) = 0;
    virtual int onlineCores() = 0;
};

// The live files, below the given roots. Files read every tick stay open between reads, up to
// `keptLimit` of them.
class RootedMachineFiles : public MachineFiles {
public:
    RootedMachineFiles(const std::string& procRoot, const std::string& sysRoot);

    bool read(Root root, const char* path, std::string& text) override;
    bool readEveryTick(Root root, const char* path, std::string& text) override;
    std::vector<std::string> list(Root root, const char* folder, std::string_view prefix) override;
    int onlineCores() override;

    static constexpr std::size_t keptLimit = 64;

private:
    const ProcDirectory& at(Root root) const { return root == Root::proc ? proc_ : sys_; }

    ProcDirectory proc_;
    ProcDirectory sys_;
    std::mutex keptMutex_;
    // By root, then path; std::less<> finds a path without making a string of it.
    std::map<std::string, KeptFile, std::less<>> kept_[2];
};

}  // namespace yipp
