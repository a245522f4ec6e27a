/*
 * Checks how a bark is chosen and played: the bundled file first, then a theme sound, then
 * silence. The player gets a fake output, a resolver and a recording log, and the tests read back
 * from the fakes what was started, stopped and logged. The fixture shares the fakes with the
 * player, so a test can change what is playable between two barks.
 */
#include "app/dog/bark_player.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_sound_output.hpp"
#include "tests/fakes/recording_log_sink.hpp"

namespace yipp {
namespace {

using testing::FakeSoundOutput;
using testing::RecordingLogSink;

constexpr const char* installedBark = "/usr/share/yippYippCPU/bark-pixel.wav";

class BarkPlayerTest : public ::testing::Test {
protected:
    // The player takes the output and log that the fixture holds at this moment; pointing output_
    // at another object later would not reach it.
    BarkPlayer makePlayer(bool bundled) {
        SoundResolver resolver =
            [bundled](const std::string& fileName) -> std::optional<std::string> {
            // The tests ask for "bark-pixel" and the resolver is asked for "bark-pixel.wav": the
            // player adds the ending.
            if (bundled && fileName == "bark-pixel.wav") return installedBark;
            return std::nullopt;
        };
        return BarkPlayer(output_, resolver, sink_);
    }

    std::shared_ptr<FakeSoundOutput> output_ = std::make_shared<FakeSoundOutput>();
    std::shared_ptr<RecordingLogSink> sink_ = std::make_shared<RecordingLogSink>();
};

TEST_F(BarkPlayerTest, ANewBarkCutsOffThePreviousOne) {
    output_->playableFiles = {installedBark};
    BarkPlayer player = makePlayer(true);

    EXPECT_EQ(player.play("bark-pixel"), BarkOutcome::bundledSound);
    // Kept before the second bark, which replaces the current sound.
    const auto first = player.current();
    EXPECT_EQ(player.play("bark-pixel"), BarkOutcome::bundledSound);

    ASSERT_TRUE(first && player.current());
    EXPECT_EQ(output_->stopped, std::vector<SoundID>{*first});
    EXPECT_EQ(output_->playing,
              (std::map<SoundID, std::string>{{*player.current(), installedBark}}));
    EXPECT_TRUE(sink_->lines.empty());
}

// A file that is not installed and one that will not play both fall back, and say which it was on
// every bark.
TEST_F(BarkPlayerTest, FallsBackToTheThemeSoundEveryTime) {
    // The message tells the causes apart: a file that was not found is logged by its bare name,
    // one that would not play by its full path.
    const struct {
        bool bundled;
        std::string logged;
    } cases[] = {
        {false, "bark sound bark-pixel.wav not bundled; using dialog-warning"},
        {true,
         std::string("bark sound ") + installedBark + " could not be played; using dialog-warning"},
    };
    for (const auto& [bundled, logged] : cases) {
        SCOPED_TRACE(bundled ? "unplayable file" : "missing file");
        // A new output has no playable files, so even the resolved path fails. It must be in place
        // before makePlayer.
        output_ = std::make_shared<FakeSoundOutput>();
        sink_->lines.clear();
        BarkPlayer player = makePlayer(bundled);

        // Barking twice shows that the failure is not remembered: the second bark tries again and
        // logs the same line.
        for (int bark = 0; bark < 2; ++bark) {
            EXPECT_EQ(player.play("bark-pixel"), BarkOutcome::themeSound);
            ASSERT_TRUE(player.current());
            EXPECT_EQ(output_->playing.at(*player.current()), "theme:dialog-warning");
        }
        const RecordingLogSink::Line fallback{LogLevel::debug, "sound", logged};
        EXPECT_EQ(sink_->lines, (std::vector<RecordingLogSink::Line>{fallback, fallback}));
    }
}

TEST_F(BarkPlayerTest, WithNoSoundAtAllStaysSilentAndKeepsTheLastBark) {
    output_->playableFiles = {installedBark};
    BarkPlayer player = makePlayer(true);
    player.play("bark-pixel");
    const auto earlier = player.current();
    // Emptied in place, because the player holds this same output.
    output_->playableFiles.clear();
    output_->themeSounds.clear();
    sink_->lines.clear();

    EXPECT_EQ(player.play("bark-pixel"), BarkOutcome::silence);

    // The earlier bark is neither stopped nor forgotten, as an old sound is cut off only once a
    // new one has started.
    EXPECT_EQ(player.current(), earlier);
    EXPECT_TRUE(output_->stopped.empty());
    EXPECT_EQ(output_->playing.size(), 1u);
    // One failed bark logs two lines, and the error comes last.
    ASSERT_EQ(sink_->lines.size(), 2u);
    EXPECT_EQ(sink_->lines[1],
              (RecordingLogSink::Line{LogLevel::error, "sound", "no bark sound available"}));
}

}  // namespace
}  // namespace yipp
