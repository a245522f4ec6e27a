/*
 * Answers how many out-of-memory kills the kernel has counted, for the whole machine or for one
 * memory cgroup. The constructor settles the cgroup layout once; each later call reads into the
 * shared text_ and parses it there, so calls must not overlap.
 */
#include "core/platform/linux/linux_kill_counter_source.hpp"

#include "core/kills/oom_parsers.hpp"

namespace yipp {

LinuxKillCounterSource::LinuxKillCounterSource(const std::string& procRoot,
                                               const std::string& cgroupRoot)
    : proc_(procRoot), cgroups_(cgroupRoot) {
    memoryOnV1_ = cgroups_.open("memory/memory.oom_control").isOpen();
}

std::optional<uint64_t> LinuxKillCounterSource::kernelKills() {
    if (!vmstat_.read(text_)) return std::nullopt;
    return procfs::parseOomKills(text_);
}

std::optional<uint64_t> LinuxKillCounterSource::unitKills(const std::string& cgroup) {
    if (!cgroup.starts_with('/') || cgroup.find("/..") != std::string::npos) return std::nullopt;
    // For "/a/b" this gives "memory/a/b/memory.oom_control" on v1 and "a/b/memory.events" on v2.
    const std::string file = memoryOnV1_ ? "memory" + cgroup + "/memory.oom_control"
                                         : cgroup.substr(1) + "/memory.events";
    // The root cgroup of v2 has no events file of its own; the path then starts with "/".
    if (file.starts_with('/') || !cgroups_.read(file.c_str(), text_)) return std::nullopt;
    return procfs::parseOomKills(text_);
}

}  // namespace yipp
