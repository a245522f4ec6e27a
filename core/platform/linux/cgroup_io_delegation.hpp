#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/pausing/pause_system.hpp"

namespace yipp {

// Whether a "cgroup.controllers" or "cgroup.subtree_control" text names `controller`.
bool namesController(std::string_view controllers, std::string_view controller);

// Reads the user manager's own cgroup in the v2 hierarchy mounted at `unifiedRoot`: the
// controllers listed there are the ones delegated to it. A hybrid machine's v2 hierarchy holds
// none, and a missing or unreadable file counts as not delegated.
class CgroupIoDelegation : public IoDelegation {
public:
    CgroupIoDelegation(std::string unifiedRoot, uint32_t uid);

    bool ioDelegated() override;

    // "/user.slice/user-1000.slice/user@1000.service"
    static std::string managerCgroup(uint32_t uid);

private:
    std::string controllersFile_;
};

}  // namespace yipp
