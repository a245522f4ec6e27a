/*
 * Turns the results of pausing, resuming and yielding into short English text for an app's row and
 * for the notice about apps left paused by an earlier run. Each function depends on its arguments
 * alone and keeps no state, so they can be called in any order. Two file-local helpers do shared
 * work: one words a refusal, the other joins names into a list.
 */
#include "app/text/pause_texts.hpp"

namespace yipp::PauseTexts {

namespace {

std::string refusalLine(PauseRefusal refusal) {
    switch (refusal) {
        case PauseRefusal::itself:
            return "The dog can't pause itself";
        case PauseRefusal::trayHost:
            return "Not the tray: the dog lives there";
        case PauseRefusal::desktopShell:
            return "Not the desktop shell: your desktop needs it";
        case PauseRefusal::displayServer:
            return "Not the display server: your screen needs it";
        case PauseRefusal::sessionService:
            return "Not a service of your session";
        case PauseRefusal::otherUser:
            return "Not allowed: it belongs to another user";
        case PauseRefusal::startedFrom:
            return "Not the terminal the dog was started from";
    }
    // Reached only by a value that no case names. With no default label, a compiler's switch
    // warning can still point out a newly added enumerator.
    return "Not this one";
}

// "Firefox", "Firefox and Builder", "Firefox, Builder and Gimp", "Firefox, Builder and 3 others".
std::string listed(const std::vector<std::string>& names) {
    constexpr std::size_t shown = 3;
    // Three names are spelled out in full, but from four on only two are: four names end in "and 2
    // others". The count is therefore at least 2, and the plural fits.
    if (names.size() > shown) {
        return names[0] + ", " + names[1] + " and " + std::to_string(names.size() - 2) + " others";
    }
    std::string text;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) text += index + 1 == names.size() ? " and " : ", ";
        text += names[index];
    }
    return text;
}

}  // namespace

std::string pausedLine(bool untilResumed, const std::string& clockTime) {
    return untilResumed ? "Paused until you resume it" : "Paused until " + clockTime;
}

std::string yieldLine(YieldState state) {
    switch (state) {
        case YieldState::none:
            return {};
        case YieldState::undoable:
            return "Letting others go first";
        case YieldState::untilRestart:
            return "Letting others go first until it restarts";
    }
    return {};
}

std::optional<std::string> outcomeLine(const PauseOutcome& outcome, const std::string& action) {
    using Kind = PauseOutcome::Kind;
    switch (outcome.kind) {
        case Kind::done:
            return std::nullopt;
        case Kind::refused:
            // The reason is optional even for a refusal, so it is tested before it is
            // dereferenced.
            return outcome.refusal ? refusalLine(*outcome.refusal) : "Not this one";
        case Kind::notNoted:
            return "Couldn't write down what it pauses, so it keeps running";
        case Kind::failed:
            // `action` has to be a bare verb: "pause" gives "Couldn't pause it: " followed by the
            // detail.
            return "Couldn't " + action + " it: " + outcome.detail;
        case Kind::gone:
            return std::string("Already gone");
    }
    return std::nullopt;
}

std::string leftoverNotice(const std::vector<std::string>& resumed,
                           const std::vector<std::string>& stuck) {
    std::string text;
    if (!resumed.empty())
        text = "Resumed " + listed(resumed) + ", paused before the dog last stopped.";
    // Also the way out when both lists are empty, as `text` is still empty then.
    if (stuck.empty()) return text;
    if (!text.empty()) text += " ";
    const bool one = stuck.size() == 1;
    return text + "Couldn't resume " + listed(stuck) + (one ? "; it's" : "; they're") +
           " still paused. Resume " + (one ? "it from its row." : "them from their rows.");
}

}  // namespace yipp::PauseTexts
