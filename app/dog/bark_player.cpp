#include "app/dog/bark_player.hpp"

namespace yipp {

namespace {

constexpr const char* fallbackSound = "dialog-warning";

}  // namespace

BarkPlayer::BarkPlayer(std::shared_ptr<SoundOutput> output, SoundResolver resolver,
                       std::shared_ptr<LogSink> sink)
    : log_(std::move(sink), "sound"), output_(std::move(output)), resolver_(std::move(resolver)) {}

// The new sound starts before the old one stops, so that a bark that cannot play at all
// leaves the previous one alone.
BarkOutcome BarkPlayer::play(const std::string& name) {
    const SoundID id = nextID_++;
    BarkOutcome outcome = BarkOutcome::bundledSound;
    if (!playBundled(id, name)) {
        log_.debug("bark sound " + name + ".wav not bundled; using " + fallbackSound);
        if (!output_->playThemeSound(id, fallbackSound)) {
            log_.error("no bark sound available");
            return BarkOutcome::silence;
        }
        outcome = BarkOutcome::themeSound;
    }
    if (current_) output_->stop(*current_);
    current_ = id;
    return outcome;
}

bool BarkPlayer::playBundled(SoundID id, const std::string& name) {
    const std::optional<std::string> path = resolver_ ? resolver_(name + ".wav") : std::nullopt;
    return path && output_->playFile(id, *path);
}

}  // namespace yipp
