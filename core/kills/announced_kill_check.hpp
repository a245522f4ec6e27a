#pragma once

#include <cstdint>
#include <optional>

namespace yipp {

// What became of the process holding a pid, as far as the system tells right now.
enum class PidFate : uint8_t {
    gone,     // no process holds the pid
    going,    // it is exiting or a zombie
    running,  // anything else
};

struct PidNow {
    PidFate fate = PidFate::gone;
    std::optional<uint64_t> startTicks;  // of the process now holding the pid, when there is one

    friend bool operator==(const PidNow&, const PidNow&) = default;
};

// Looks up a pid's fate; the live one reads /proc.
class PidFateSource {
public:
    virtual ~PidFateSource() = default;
    virtual PidNow now(int32_t pid) = 0;
};

// Whether an announced kill is believed: it must come from root (the system bus lets any user
// send the announcement), and the process the dog knew by that pid must be gone or going. A pid
// now held by a process that started at another time than the one the dog knew tells that the
// known one is gone. A sender whose user the bus can no longer tell (`senderUid` none: it has
// left the bus) is believed only about a process the dog knew that is now gone or going.
bool believeAnnouncedKill(std::optional<uint32_t> senderUid, const PidNow& now,
                          std::optional<uint64_t> knownStartTicks);

}  // namespace yipp
