// Plays through CanberraSoundOutput as the app does and prints what came of it. The sound test
// runs it as a process of its own with LeakSanitizer off there: libcanberra loads a sound
// backend on the first play and unloads it again, and what the backend's libraries kept can be
// matched by no suppression once they are gone.
#include <cstdio>

#include "app/desktop/canberra_sound_output.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    yipp::CanberraSoundOutput output;
    if (output.playFile(1, "/nonexistent/bark-pixel.wav")) return 3;
    const bool playedFile = output.playFile(2, argv[1]);
    const bool playedTheme = output.playThemeSound(3, "dialog-warning");
    output.stop(2);
    output.stop(3);
    output.stop(99);
    std::printf("played_file=%d played_theme=%d\n", playedFile, playedTheme);
    return 0;
}
