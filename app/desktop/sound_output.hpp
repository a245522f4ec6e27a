#pragma once

#include <cstdint>
#include <string>

namespace yipp {

using SoundID = uint32_t;  // chosen by the caller; names one started sound

// Plays short event sounds asynchronously: each call returns at once.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Starts the sound file at `path`; false when it cannot be played.
    virtual bool playFile(SoundID id, const std::string& path) = 0;
    // Starts a sound of the desktop's sound theme, named by its event id ("dialog-warning").
    virtual bool playThemeSound(SoundID id, const std::string& eventID) = 0;
    // Cuts off the sound started under `id`; nothing happens once it has ended.
    virtual void stop(SoundID id) = 0;
};

}  // namespace yipp
