#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/pausing/pause_keeper.hpp"

namespace yipp::PauseTexts {

// What an app's row says while it is paused: "Paused until 14:05", or until the user resumes.
std::string pausedLine(bool untilResumed, const std::string& clockTime);

// What its row says while it lets others go first.
std::string yieldLine(YieldState state);

// The short line a pause, a resume or a yield that did not go through leaves on the row;
// none when it went through. `action` is "pause", "resume" or "calm".
std::optional<std::string> outcomeLine(const PauseOutcome& outcome, const std::string& action);

// The panel's notice about what a start found paused by an earlier run: "Resumed Firefox, paused
// before the dog last stopped.", and for what would not thaw "Couldn't resume Firefox; it's
// still paused. Resume it from its row." Empty when both lists are. Names come in made safe for
// a sentence.
std::string leftoverNotice(const std::vector<std::string>& resumed,
                           const std::vector<std::string>& stuck);

}  // namespace yipp::PauseTexts
