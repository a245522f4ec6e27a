/*
 * Turns the text of cgroup counter files and of mountinfo into values, opening no file and keeping
 * nothing between calls. A number that does not parse comes back as an empty optional, so callers
 * must check before use. The mount parser splits each line into fields, drops those that do not
 * show a hierarchy's root, and then fills one still empty slot with the mount point.
 */
#include "core/platform/linux/cgroup_cpu_parsers.hpp"

#include <vector>

#include "core/platform/linux/text_fields.hpp"

namespace yipp::procfs {

using linux_text::forEachLine;
using linux_text::parseInteger;
using linux_text::splitFields;
using linux_text::trim;

namespace {

// Compares whole items between commas, so "cpu" is not found in "rw,cpuacct". Without a further
// comma, substr takes the rest, which covers the last item.
bool listsOption(std::string_view options, std::string_view wanted) {
    while (!options.empty()) {
        const auto comma = options.find(',');
        if (options.substr(0, comma) == wanted) return true;
        if (comma == std::string_view::npos) break;
        options.remove_prefix(comma + 1);
    }
    return false;
}

// mountinfo writes space, tab, newline and backslash in paths as three octal digits ("\040").
std::string unescapeOctal(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto isOctal = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '7'; };
        // The length check comes first so that isOctal never reads past the end; a shorter or
        // non-octal sequence is copied as written.
        if (text[i] == '\\' && i + 3 < text.size() && isOctal(i + 1) && isOctal(i + 2) &&
            isOctal(i + 3)) {
            // For "\040" this is 0 * 64 + 4 * 8 + 0 = 32, a space.
            plain.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                              (text[i + 3] - '0')));
            i += 3;
            continue;
        }
        plain.push_back(text[i]);
    }
    return plain;
}

}  // namespace

std::optional<uint64_t> parseCpuStatUsage(std::string_view text) {
    std::optional<uint64_t> usage;
    forEachLine(text, [&](std::string_view line) {
        const auto fields = splitFields(line);
        if (fields.size() == 2 && fields[0] == "usage_usec")
            usage = parseInteger<uint64_t>(fields[1]);
    });
    return usage;
}

std::optional<uint64_t> parseCpuacctUsage(std::string_view text) {
    return parseInteger<uint64_t>(trim(text));
}

CgroupCpuMounts parseCgroupCpuMounts(std::string_view mountinfo) {
    CgroupCpuMounts mounts;
    forEachLine(mountinfo, [&](std::string_view line) {
        // "id parent major:minor root mount-point options [optional...] - type source super".
        const auto fields = splitFields(line);
        // The optional fields start at index 6 and vary in number, possibly none, so what follows
        // can only be located from the "-".
        std::size_t separator = 6;
        while (separator < fields.size() && fields[separator] != "-") ++separator;
        // Also drops a line without "-", where separator has run to fields.size().
        if (separator + 3 >= fields.size() || fields[3] != "/") return;
        const std::string_view type = fields[separator + 1];
        const std::string_view superOptions = fields[separator + 3];
        // The first mount found of a kind stays; later ones do not replace it.
        if (type == "cgroup2" && !mounts.unified) {
            mounts.unified = unescapeOctal(fields[4]);
        } else if (type == "cgroup" && listsOption(superOptions, "cpuacct") && !mounts.cpuacct) {
            mounts.cpuacct = unescapeOctal(fields[4]);
        } else if (type == "cgroup" && listsOption(superOptions, "freezer") && !mounts.freezer) {
            mounts.freezer = unescapeOctal(fields[4]);
        } else if (type == "cgroup" && listsOption(superOptions, "blkio") && !mounts.blkio) {
            mounts.blkio = unescapeOctal(fields[4]);
        }
    });
    return mounts;
}

}  // namespace yipp::procfs
