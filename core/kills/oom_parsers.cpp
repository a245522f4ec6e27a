/*
 * Reads kill counts, the path of a memory cgroup and kill announcements out of text the caller has
 * already fetched. The parsers keep no state and return copies, so a result outlives the text it
 * came from. Text that does not fit the expected form gives an empty result. `parseKernelOomKill`
 * cuts a record down to one line and tries its two helpers in turn, the "Killed process" form
 * before the "oom-kill:" summary.
 */
#include "core/kills/oom_parsers.hpp"

#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

namespace {

bool listsMemory(std::string_view controllers) {
    while (!controllers.empty()) {
        const auto comma = controllers.find(',');
        // Whole entries are compared, so the second one in `cpu,memory` matches, while a longer
        // name that merely contains the word does not.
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
        // Checked before splitting: the file has a hundred lines and one is wanted.
        if (!line.starts_with("oom_kill")) return;
        // The prefix test also lets through lines such as `oom_kill_disable 0` in a cgroup v1
        // file; the exact field name sorts them out.
        const auto fields = linux_text::splitFields(line);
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
        // For `4:memory:/a:b` the colons at 1 and 8 give the id `4`, the controllers `memory` and
        // the path `/a:b`.
        const auto second = line.find(':', first + 1);
        if (second == std::string_view::npos) return;
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view path = line.substr(second + 1);
        if (!path.starts_with('/')) return;
        if (id == "0" && controllers.empty()) unified = std::string(path);
        if (listsMemory(controllers)) memory = std::string(path);
    });
    return memory ? memory : unified;
}

std::optional<AnnouncedKill> parseEarlyoomKill(std::string_view text) {
    constexpr std::string_view marker = "Killing process ";
    // A process's short name is 15 bytes; anything much longer is not an announcement.
    constexpr std::size_t longestName = 255;
    const auto found = text.find(marker);
    if (found == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(found + marker.size());
    const auto space = rest.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto pid = linux_text::parseInteger<int32_t>(rest.substr(0, space));
    if (!pid || *pid <= 0) return std::nullopt;
    std::string_view name = linux_text::trim(rest.substr(space + 1));
    if (name.starts_with('"')) {
        const auto closing = name.rfind('"');
        // A lone opening quote is found as its own last quote. An empty pair gets past this and
        // fails the check for an empty name below.
        if (closing == 0) return std::nullopt;
        name = name.substr(1, closing - 1);
    }
    if (name.empty() || name.size() > longestName || name.find('\n') != std::string_view::npos)
        return std::nullopt;
    return AnnouncedKill{*pid, std::string(name)};
}

namespace {

std::optional<AnnouncedKill> killedProcess(std::string_view text) {
    constexpr std::string_view marker = "Killed process ";
    const auto found = text.find(marker);
    if (found == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(found + marker.size());
    const auto open = rest.find(" (");
    if (open == std::string_view::npos) return std::nullopt;
    const auto pid = linux_text::parseInteger<int32_t>(rest.substr(0, open));
    rest.remove_prefix(open + 2);
    // The name may hold ") " itself; the sizes follow the last closing one.
    auto close = rest.find(") total-vm:");
    if (close == std::string_view::npos) close = rest.rfind(')');
    if (!pid || *pid <= 0 || close == std::string_view::npos || close == 0) return std::nullopt;
    return AnnouncedKill{*pid, std::string(rest.substr(0, close))};
}

std::optional<AnnouncedKill> summary(std::string_view text) {
    if (text.find("oom-kill:") == std::string_view::npos) return std::nullopt;
    const auto task = text.find(",task=");
    // Searched from the end, since the name itself may hold `,pid=`. The order check below keeps
    // the name's length from wrapping.
    const auto pidField = text.rfind(",pid=");
    if (task == std::string_view::npos || pidField == std::string_view::npos || pidField < task)
        return std::nullopt;
    // In `,task=cat,pid=812,uid=0`, counted from its first comma, the fields start at 0 and 9;
    // less the 6 characters of `,task=` that leaves 3, `cat`.
    const std::string_view name = text.substr(task + 6, pidField - task - 6);
    std::string_view rest = text.substr(pidField + 5);
    const auto pid = linux_text::parseInteger<int32_t>(rest.substr(0, rest.find(',')));
    if (!pid || *pid <= 0 || name.empty()) return std::nullopt;
    return AnnouncedKill{*pid, std::string(name)};
}

}  // namespace

std::optional<AnnouncedKill> parseKernelOomKill(std::string_view record) {
    // A kmsg record's header ends at the first ';'; a bare line has none before its text.
    const auto header = record.find(';');
    // A space before the `;` marks it as part of the message, so such a bare line is not cut.
    if (header != std::string_view::npos &&
        record.substr(0, header).find(' ') == std::string_view::npos)
        record.remove_prefix(header + 1);
    record = record.substr(0, record.find('\n'));
    if (auto kill = killedProcess(record)) return kill;
    return summary(record);
}

}  // namespace yipp::procfs
