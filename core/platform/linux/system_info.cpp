// The processor count and memory size, as the Linux C library reports them.
#include "core/sampling/system_info.hpp"

#include <unistd.h>

namespace yipp {

namespace SystemInfo {

uint64_t physicalMemory() {
    static const uint64_t bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0
                   ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize)
                   : uint64_t{0};
    }();
    return bytes;
}

int logicalCores() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

}  // namespace SystemInfo

}  // namespace yipp
