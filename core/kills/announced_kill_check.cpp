#include "core/kills/announced_kill_check.hpp"

namespace yipp {

bool believeAnnouncedKill(std::optional<uint32_t> senderUid, const PidNow& now,
                          std::optional<uint64_t> knownStartTicks) {
    if (senderUid != 0u) return false;
    if (now.fate != PidFate::running) return true;
    return knownStartTicks && now.startTicks && *now.startTicks != *knownStartTicks;
}

}  // namespace yipp
