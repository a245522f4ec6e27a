#include "core/kills/announced_kill_check.hpp"

namespace yipp {

bool believeAnnouncedKill(std::optional<uint32_t> senderUid, const PidNow& now,
                          std::optional<uint64_t> knownStartTicks) {
    if (senderUid && *senderUid != 0) return false;
    if (senderUid) {
        if (now.fate != PidFate::running) return true;
        return knownStartTicks && now.startTicks && *now.startTicks != *knownStartTicks;
    }
    // The sender left before the bus was asked (earlyoom sends through a dbus-send that exits
    // at once): only the very process the dog saw a tick ago, now gone or going, will do.
    if (!knownStartTicks || now.fate == PidFate::running) return false;
    return now.fate == PidFate::gone || now.startTicks == knownStartTicks;
}

}  // namespace yipp
