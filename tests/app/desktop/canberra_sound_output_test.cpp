#include "app/desktop/canberra_sound_output.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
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

// Without playing, no sound backend is loaded: what the wrapper itself holds is checked for
// leaks here, in the test's own process.
TEST(CanberraSoundOutput, MakesAndReleasesItsContextWithoutPlaying) {
    CanberraSoundOutput output;
    output.stop(1);
}

// The machine may have no sound server or device: playing then answers false, without fault.
// The first play loads a sound backend, which libcanberra unloads again when the context goes,
// leaving what the backend's libraries allocated unreachable under no name a leak suppression
// could match; so playing runs in a process of its own with the leak checker off there alone.
TEST(CanberraSoundOutput, PlaysOrDeclinesQuietlyOnThisMachine) {
    const auto wav = writeSilentWav();
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty()) asan += QLatin1Char(':');
    environment.insert(QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral("detect_leaks=0"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(YIPP_SOUND_PROBE), {QString::fromStdString(wav.string())});
    ASSERT_TRUE(probe.waitForFinished(60000)) << "the sound probe did not finish";
    std::filesystem::remove(wav);
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    RecordProperty("played", probe.readAllStandardOutput().trimmed().toStdString());
}

}  // namespace
}  // namespace yipp
