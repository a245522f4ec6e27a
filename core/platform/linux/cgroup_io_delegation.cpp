/*
 * Tells whether the user manager's cgroup lists the io controller. The constructor fixes the path
 * of the file to read, and each query opens it afresh, so a changed delegation shows at the next
 * call.
 */
#include "core/platform/linux/cgroup_io_delegation.hpp"

#include <fstream>
#include <sstream>

namespace yipp {

bool namesController(std::string_view controllers, std::string_view controller) {
    std::size_t start = 0;
    while (start < controllers.size()) {
        // Names end at a space or newline and are compared whole: "cpu io\n" gives "cpu" from 0,
        // then "io" from 4.
        const std::size_t end = controllers.find_first_of(" \n", start);
        const std::size_t stop = end == std::string_view::npos ? controllers.size() : end;
        if (controllers.substr(start, stop - start) == controller) return true;
        start = stop + 1;
    }
    return false;
}

CgroupIoDelegation::CgroupIoDelegation(std::string unifiedRoot, uint32_t uid)
    : controllersFile_(std::move(unifiedRoot) + managerCgroup(uid) + "/cgroup.controllers") {}

std::string CgroupIoDelegation::managerCgroup(uint32_t uid) {
    const std::string user = std::to_string(uid);
    return "/user.slice/user-" + user + ".slice/user@" + user + ".service";
}

bool CgroupIoDelegation::ioDelegated() {
    std::ifstream file(controllersFile_);
    if (!file) return false;
    std::stringstream text;
    text << file.rdbuf();
    return namesController(text.str(), "io");
}

}  // namespace yipp
