#include "app/desktop/canberra_sound_output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

namespace yipp {
namespace {

// A tenth of a second of silence: 8 kHz, 16-bit, mono PCM.
std::filesystem::path writeSilentWav() {
    const auto path = std::filesystem::temp_directory_path() /
                      ("yipp-silence-" + std::to_string(::getpid()) + ".wav");
    const uint32_t samples = 800, rate = 8000, dataBytes = samples * 2;
    std::ofstream file(path, std::ios::binary);
    auto put32 = [&](uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [&](uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    file.write("RIFF", 4);
    put32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(16);  // format chunk size
    put16(1);   // PCM
    put16(1);   // channels
    put32(rate);
    put32(rate * 2);  // bytes per second
    put16(2);         // bytes per frame
    put16(16);        // bits per sample
    file.write("data", 4);
    put32(dataBytes);
    const std::string silence(dataBytes, '\0');
    file.write(silence.data(), silence.size());
    return path;
}

// The machine may have no sound server or device: playing then answers false, without fault.
TEST(CanberraSoundOutput, PlaysOrDeclinesQuietlyOnThisMachine) {
    const auto wav = writeSilentWav();
    {
        CanberraSoundOutput output;
        EXPECT_FALSE(output.playFile(1, "/nonexistent/bark-pixel.wav"));
        const bool playedFile = output.playFile(2, wav.string());
        const bool playedTheme = output.playThemeSound(3, "dialog-warning");
        output.stop(2);
        output.stop(3);
        output.stop(99);
        RecordProperty("played_file", playedFile);
        RecordProperty("played_theme", playedTheme);
    }
    std::filesystem::remove(wav);
}

}  // namespace
}  // namespace yipp
