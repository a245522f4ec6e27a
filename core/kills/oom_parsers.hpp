#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/kills/kill_report.hpp"

// Pure parsers for the files that count out-of-memory kills; the kill counter source wires them
// to /proc and the cgroup tree.
namespace yipp::procfs {

// The "oom_kill <n>" line of /proc/vmstat, of a cgroup v2 memory.events, or of a cgroup v1
// memory.oom_control: they share the form. A group kill (oom_group_kill) also counts each of its
// processes here, so this one line is the count of kills.
std::optional<uint64_t> parseOomKills(std::string_view text);

// The cgroup of /proc/<pid>/cgroup where memory is accounted: the cgroup v1 line whose
// controllers include "memory" where there is one, else the cgroup v2 ("0::") line.
std::optional<std::string> parseMemoryCgroup(std::string_view cgroupText);

// earlyoom's announcement of a kill, "Low memory! Killing process <pid> <name>", with the name
// bare (to the end of the text) or in double quotes. Nothing for any other text.
std::optional<AnnouncedKill> parseEarlyoomKill(std::string_view text);

// A kill in the kernel's log, from one /dev/kmsg record ("6,812,93021,-;<text>") or a bare
// line: "Out of memory: Killed process <pid> (<name>) total-vm:…" (also "Memory cgroup out of
// memory: …"), or the summary "oom-kill:constraint=…,task=<name>,pid=<pid>,uid=<uid>". Nothing
// for any other record.
std::optional<AnnouncedKill> parseKernelOomKill(std::string_view record);

}  // namespace yipp::procfs
