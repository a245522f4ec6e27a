#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/sampling/entity_key.hpp"

namespace yipp {

// Who reported a kill that freed memory.
enum class KillCause : uint8_t {
    kernel = 0,    // the kernel's out-of-memory killer
    oomd = 1,      // systemd-oomd, through the user's service manager
    earlyoom = 2,  // earlyoom, which announces its kills on the system bus
};

// A kill told by process id and name: announced by a user-space out-of-memory killer, or
// reported in the kernel's own log.
struct AnnouncedKill {
    int32_t pid = 0;
    std::string name;  // as the killer gave it: the kernel's short name of the process

    friend bool operator==(const AnnouncedKill&, const AnnouncedKill&) = default;
};

// One kill of the system's, named only as far as the evidence goes.
struct KillReport {
    KillCause cause = KillCause::kernel;
    std::optional<EntityKey> entity;  // absent: something was killed, nothing names it
    std::string displayName;          // empty exactly when no entity is named
    uint64_t memoryBytes = 0;         // the named one's last known private memory; bytes
    uint32_t count = 1;               // kills this report stands for
    std::optional<std::string> unit;  // the cgroup (or service unit) whose counter moved

    bool isNamed() const { return entity.has_value(); }

    friend bool operator==(const KillReport&, const KillReport&) = default;
};

}  // namespace yipp
