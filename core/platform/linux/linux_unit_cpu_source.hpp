#pragma once

#include <memory>
#include <string>

#include "core/platform/linux/cgroup_cpu_parsers.hpp"
#include "core/platform/linux/proc_directory.hpp"
#include "core/sampling/unit_cpu_source.hpp"
#include "core/sampling/unit_disk_source.hpp"

namespace yipp {

// An app unit's CPU counter: "usage_usec" of its cgroup v2 cpu.stat (pure v2 and hybrid layouts)
// or its v1 cpuacct.usage, whichever the process's cgroup file named
// (linux_apps::cpuUnitFromCgroup). The hierarchies are found once, in /proc/self/mountinfo. One
// read per unit and tick. Its disk counter likewise: the bytes of the v2 io.stat where the io
// controller is enabled on the unit, else of the v1 blkio cgroup at the unit's own path, which
// systemd makes only for a unit it places there.
class LinuxUnitCpuSource : public UnitCpuSource, public UnitDiskSource {
public:
    explicit LinuxUnitCpuSource(const procfs::CgroupCpuMounts& mounts);
    // Where this process's mount table says the hierarchies are.
    static std::shared_ptr<LinuxUnitCpuSource> fromMountTable(
        const std::string& mountinfo = "/proc/self/mountinfo");
    // The hierarchies as this process's mount table lists them.
    static procfs::CgroupCpuMounts mountsFromTable(
        const std::string& mountinfo = "/proc/self/mountinfo");

    std::optional<uint64_t> cpuNanos(const std::string& unit) override;
    std::optional<uint64_t> diskBytes(const std::string& unit) override;

private:
    std::unique_ptr<ProcDirectory> unified_;
    std::unique_ptr<ProcDirectory> cpuacct_;
    std::unique_ptr<ProcDirectory> blkio_;
    std::string text_;
};

}  // namespace yipp
