#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/sound_output.hpp"

namespace yipp::testing {

// Plays the files and theme sounds it is told exist; remembers what is playing and what was
// stopped.
class FakeSoundOutput : public SoundOutput {
public:
    std::set<std::string> playableFiles;
    std::set<std::string> themeSounds{"dialog-warning"};

    std::map<SoundID, std::string> playing;  // id → path, or "theme:<event id>"
    std::vector<SoundID> stopped;            // in the order of the calls

    bool playFile(SoundID id, const std::string& path) override {
        if (!playableFiles.contains(path)) return false;
        playing[id] = path;
        return true;
    }
    bool playThemeSound(SoundID id, const std::string& eventID) override {
        if (!themeSounds.contains(eventID)) return false;
        playing[id] = "theme:" + eventID;
        return true;
    }
    void stop(SoundID id) override {
        stopped.push_back(id);
        playing.erase(id);
    }
};

}  // namespace yipp::testing
