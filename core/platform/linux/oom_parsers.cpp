/*
 * Picks single facts out of cgroup text: the count of OOM kills, and the path of the cgroup that
 * accounts a process's memory. Both parsers scan every line and let a later match replace an
 * earlier one.
 */
#include "core/platform/linux/oom_parsers.hpp"

#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

namespace {

bool listsMemory(std::string_view controllers) {
    while (!controllers.empty()) {
        const auto comma = controllers.find(',');
        // Whole names are compared, so "cpu,memory" matches at its second item; without a comma,
        // substr takes all that remains.
        if (controllers.substr(0, comma) == "memory") return true;
        if (comma == std::string_view::npos) break;
        controllers.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::optional<uint64_t> parseOomKills(std::string_view text) {
    std::optional<uint64_t> kills;
    linux_text::forEachLine(text, [&](std::string_view line) {
        const auto fields = linux_text::splitFields(line);
        // The exact key keeps out neighbours such as "oom" and "oom_group_kill".
        if (fields.size() == 2 && fields[0] == "oom_kill")
            kills = linux_text::parseInteger<uint64_t>(fields[1]);
    });
    return kills;
}

std::optional<std::string> parseMemoryCgroup(std::string_view cgroupText) {
    std::optional<std::string> unified;
    std::optional<std::string> memory;
    linux_text::forEachLine(cgroupText, [&](std::string_view line) {
        // "<id>:<controllers>:<path>"; the path itself may hold colons.
        const auto first = line.find(':');
        if (first == std::string_view::npos) return;
        const auto second = line.find(':', first + 1);
        if (second == std::string_view::npos) return;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (!path.starts_with('/')) return;
        if (id == "0" && controllers.empty()) unified = std::string(path);
        if (listsMemory(controllers)) memory = std::string(path);
    });
    // A v1 memory hierarchy wins over the v2 line: "4:memory:/a" with "0::/b" gives "/a", and
    // "0::/b" alone gives "/b".
    return memory ? memory : unified;
}

}  // namespace yipp::procfs
