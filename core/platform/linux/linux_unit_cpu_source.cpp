#include "core/platform/linux/linux_unit_cpu_source.hpp"

#include <fstream>
#include <sstream>

#include "core/platform/linux/cgroup_app_id.hpp"
#include "core/platform/linux/disk_parsers.hpp"

namespace yipp {

namespace {

std::unique_ptr<ProcDirectory> openRoot(const std::optional<std::string>& path) {
    if (!path) return nullptr;
    auto root = std::make_unique<ProcDirectory>(*path);
    // A missing path and a folder that cannot be opened both end as null, so later code needs only
    // one test.
    return root->isOpen() ? std::move(root) : nullptr;
}

// The unit's cgroup below its hierarchy's root, as a relative path; nothing for anything that
// could leave the hierarchy or names its root.
std::optional<std::string> relativeCgroup(std::string_view path) {
    // "/" alone is refused by the length test, and "/.." anywhere in the path would climb out.
    if (!path.starts_with('/') || path.size() < 2 || path.find("/..") != std::string_view::npos)
        return std::nullopt;
    return std::string(path.substr(1));
}

}  // namespace

LinuxUnitCpuSource::LinuxUnitCpuSource(const procfs::CgroupCpuMounts& mounts)
    : unified_(openRoot(mounts.unified)),
      cpuacct_(openRoot(mounts.cpuacct)),
      blkio_(openRoot(mounts.blkio)) {}

procfs::CgroupCpuMounts LinuxUnitCpuSource::mountsFromTable(const std::string& mountinfo) {
    std::ifstream file(mountinfo);
    std::stringstream text;
    // A table that cannot be read leaves the text empty.
    text << file.rdbuf();
    return procfs::parseCgroupCpuMounts(text.str());
}

std::shared_ptr<LinuxUnitCpuSource> LinuxUnitCpuSource::fromMountTable(
    const std::string& mountinfo) {
    return std::make_shared<LinuxUnitCpuSource>(mountsFromTable(mountinfo));
}

std::optional<uint64_t> LinuxUnitCpuSource::cpuNanos(const std::string& unit) {
    const std::string_view name = unit;
    if (name.starts_with(linux_apps::unifiedCpuPrefix) && unified_) {
        const auto cgroup = relativeCgroup(name.substr(linux_apps::unifiedCpuPrefix.size()));
        if (!cgroup || !unified_->read((*cgroup + "/cpu.stat").c_str(), text_)) return std::nullopt;
        const auto micros = procfs::parseCpuStatUsage(text_);
        if (!micros) return std::nullopt;
        // cpu.stat counts in microseconds: 1500 becomes 1500000 nanoseconds.
        return *micros * 1000;
    }
    if (name.starts_with(linux_apps::cpuacctPrefix) && cpuacct_) {
        const auto cgroup = relativeCgroup(name.substr(linux_apps::cpuacctPrefix.size()));
        if (!cgroup || !cpuacct_->read((*cgroup + "/cpuacct.usage").c_str(), text_))
            return std::nullopt;
        // cpuacct.usage is already in nanoseconds, so it is not scaled.
        return procfs::parseCpuacctUsage(text_);
    }
    return std::nullopt;
}

std::optional<uint64_t> LinuxUnitCpuSource::diskBytes(const std::string& unit) {
    const std::string_view name = unit;
    if (name.starts_with(linux_apps::unifiedCpuPrefix) && unified_) {
        const auto cgroup = relativeCgroup(name.substr(linux_apps::unifiedCpuPrefix.size()));
        // io.stat is there only where the parent enables the io controller.
        if (!cgroup || !unified_->read((*cgroup + "/io.stat").c_str(), text_)) return std::nullopt;
        const auto stat = procfs::parseIoStat(text_);
        if (!stat) return std::nullopt;
        return stat->bytes.total();
    }
    if (name.starts_with(linux_apps::cpuacctPrefix) && blkio_) {
        const auto cgroup = relativeCgroup(name.substr(linux_apps::cpuacctPrefix.size()));
        if (!cgroup || !blkio_->read((*cgroup + "/blkio.throttle.io_service_bytes").c_str(), text_))
            return std::nullopt;
        const auto bytes = procfs::parseBlkioServiceBytes(text_);
        // Recent kernels count a v1 cgroup's bytes only on devices it has a throttle rule for,
        // so an empty count says nothing: the members' own io files are read instead.
        if (!bytes || bytes->total() == 0) return std::nullopt;
        return bytes->total();
    }
    return std::nullopt;
}

}  // namespace yipp
