#include "core/platform/linux/machine_files.hpp"

#include "core/sampling/system_info.hpp"

namespace yipp {

RootedMachineFiles::RootedMachineFiles(const std::string& procRoot, const std::string& sysRoot)
    : proc_(procRoot), sys_(sysRoot) {}

bool RootedMachineFiles::read(Root root, const char* path, std::string& text) {
    return at(root).read(path, text);
}

std::vector<std::string> RootedMachineFiles::list(Root root, const char* folder,
                                                  std::string_view prefix) {
    return at(root).entriesStartingWith(folder, prefix);
}

int RootedMachineFiles::onlineCores() {
    return SystemInfo::logicalCores();
}

}  // namespace yipp
