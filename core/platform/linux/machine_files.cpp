/*
 * Serves file reads below two directory roots, either by opening the path for a single read or
 * through a per-root table of files left open; the mutex covers both the lookup and the read,
 * since each can change the table's entries.
 */
#include "core/platform/linux/machine_files.hpp"

#include "core/sampling/system_info.hpp"

namespace yipp {

RootedMachineFiles::RootedMachineFiles(const std::string& procRoot, const std::string& sysRoot)
    : proc_(procRoot), sys_(sysRoot) {}

bool RootedMachineFiles::read(Root root, const char* path, std::string& text) {
    return at(root).read(path, text);
}

bool RootedMachineFiles::readEveryTick(Root root, const char* path, std::string& text) {
    std::lock_guard lock(keptMutex_);
    auto& kept = kept_[static_cast<std::size_t>(root)];
    auto found = kept.find(std::string_view(path));
    if (found == kept.end()) {
        // Nothing is evicted: once 64 paths are kept for a root, a 65th is opened for each read.
        if (kept.size() >= keptLimit) return at(root).read(path, text);
        found = kept.try_emplace(path, at(root), path).first;
    }
    return found->second.read(text);
}

std::vector<std::string> RootedMachineFiles::list(Root root, const char* folder,
                                                  std::string_view prefix) {
    return at(root).entriesStartingWith(folder, prefix);
}

int RootedMachineFiles::onlineCores() {
    return SystemInfo::logicalCores();
}

}  // namespace yipp
