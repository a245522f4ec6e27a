#pragma once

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
    // The sorted names in a folder below a root that start with `prefix`.
    virtual std::vector<std::string> list(Root root, const char* folder,
                                          std::string_view prefix) = 0;
    virtual int onlineCores() = 0;
};

// The live files, below the given roots.
class RootedMachineFiles : public MachineFiles {
public:
    RootedMachineFiles(const std::string& procRoot, const std::string& sysRoot);

    bool read(Root root, const char* path, std::string& text) override;
    std::vector<std::string> list(Root root, const char* folder, std::string_view prefix) override;
    int onlineCores() override;

private:
    const ProcDirectory& at(Root root) const { return root == Root::proc ? proc_ : sys_; }

    ProcDirectory proc_;
    ProcDirectory sys_;
};

}  // namespace yipp
