/*
 * Starts a bark from the first source that works and reports which one it was. Both attempts in a
 * call share one id, which becomes the current sound only once something has started.
 */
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
    // Used up even when nothing plays: if bark 1 plays and 2 is silent, bark 3 still stops 1.
    const SoundID id = nextID_++;
    BarkOutcome outcome = BarkOutcome::bundledSound;
    if (const std::optional<std::string> problem = playBundled(id, name)) {
        log_.debug("bark sound " + *problem + "; using " + fallbackSound);
        if (!output_->playThemeSound(id, fallbackSound)) {
            log_.error("no bark sound available");
            return BarkOutcome::silence;
        }
        outcome = BarkOutcome::themeSound;
    }
    // Nothing here clears the id when a sound ends by itself, so this may name a finished one.
    if (current_) output_->stop(*current_);
    current_ = id;
    return outcome;
}

std::optional<std::string> BarkPlayer::playBundled(SoundID id, const std::string& name) {
    const std::string fileName = name + ".wav";
    // Calling an empty std::function would throw, so no resolver counts as no file.
    const std::optional<std::string> path = resolver_ ? resolver_(fileName) : std::nullopt;
    if (!path) return fileName + " not bundled";
    if (!output_->playFile(id, *path)) return *path + " could not be played";
    return std::nullopt;
}

}  // namespace yipp
