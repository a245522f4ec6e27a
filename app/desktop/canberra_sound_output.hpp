#pragma once

#include "app/desktop/sound_output.hpp"

struct ca_context;

namespace yipp {

// Event sounds through libcanberra (PulseAudio or ALSA, whichever it finds). Without a sound
// server or device every play answers false. Main thread only.
class CanberraSoundOutput : public SoundOutput {
public:
    CanberraSoundOutput();
    ~CanberraSoundOutput() override;
    CanberraSoundOutput(const CanberraSoundOutput&) = delete;
    CanberraSoundOutput& operator=(const CanberraSoundOutput&) = delete;

    bool playFile(SoundID id, const std::string& path) override;
    bool playThemeSound(SoundID id, const std::string& eventID) override;
    void stop(SoundID id) override;

private:
    ca_context* context_ = nullptr;
};

}  // namespace yipp
