#pragma once

#include <QMenu>
#include <functional>
#include <optional>
#include <string>

#include "core/judgement/dog_mood.hpp"

namespace yipp {

// What the status menu's items do; the shell fills these in.
struct StatusMenuActions {
    std::function<void()> openPanel;
    std::function<void()> returnToDuty;
    std::function<void(double seconds)> goOffDutyFor;
    std::function<void()> goOffDutyUntilReturned;
    std::function<void()> resumeAllApps;
    std::function<void()> toggleMute;
    std::function<void()> showHistory;
    std::function<void()> showSettings;
    std::function<void()> showAbout;
    std::function<void()> quit;
};

// What decides the items of the status menu; when it changes, the menu is filled again at once.
struct StatusMenuShape {
    bool offDuty = false;
    bool muted = false;
    bool appsPaused = false;

    friend bool operator==(const StatusMenuShape&, const StatusMenuShape&) = default;
};

// Refills `menu` for the current state: built afresh each time it opens; `offDuty` while the
// dog is not watching. While any app is
// paused (`appsPaused`) it offers to resume them all.
void fillStatusMenu(QMenu& menu, bool offDuty, bool muted, const StatusMenuActions& actions,
                    bool appsPaused = false);

// The dog's tooltip: "yippYippCPU: barking at <app>" while barking at an app, else the mood;
// while watching is paused the dog is off duty, whatever its mood.
std::string dogDescription(DogMood mood, const std::optional<std::string>& barkingAt,
                           bool offDuty = false);

}  // namespace yipp
