#pragma once

#include <optional>
#include <string>

#include "core/pausing/pause_keeper.hpp"

namespace yipp::PauseTexts {

// What an app's row says while it is paused: "Paused until 14:05", or until the user resumes.
std::string pausedLine(bool untilResumed, const std::string& clockTime);

// What its row says while it lets others go first.
std::string yieldLine(YieldState state);

// The short line a pause, a resume or a yield that did not go through leaves on the row;
// none when it went through. `action` is "pause", "resume" or "calm".
std::optional<std::string> outcomeLine(const PauseOutcome& outcome, const std::string& action);

}  // namespace yipp::PauseTexts
