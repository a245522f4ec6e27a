/*
 * Builds the status menu from three flags and words the dog's tooltip. Each item holds its own
 * copy of its callback, so the StatusMenuActions passed in need not outlive the call. Filling
 * starts by clearing the menu, so it can be repeated on the same one whenever a flag changes.
 */
#include "app/shell/status_menu.hpp"

#include "app/listing/pause_choices.hpp"

namespace yipp {

namespace {

// An empty callback leaves the item visible but makes a click do nothing. Titles must be UTF-8, as
// the "…" in some of them needs it.
void addItem(QMenu& menu, const char* title, const std::function<void()>& action) {
    QAction* item = menu.addAction(QString::fromUtf8(title));
    QObject::connect(item, &QAction::triggered, &menu, [action] {
        if (action) action();
    });
}

}  // namespace

void fillStatusMenu(QMenu& menu, bool offDuty, bool muted, const StatusMenuActions& actions,
                    bool appsPaused) {
    menu.clear();
    // Some trays show only this menu on a click; the panel is always one item away.
    addItem(menu, "Open yippYippCPU", actions.openPanel);
    menu.addSeparator();
    if (appsPaused) {
        addItem(menu, "Resume all paused apps", actions.resumeAllApps);
        menu.addSeparator();
    }
    if (offDuty) {
        addItem(menu, "Resume watching", actions.returnToDuty);
    } else {
        QMenu* pause = menu.addMenu(QStringLiteral("Pause watching"));
        for (const PauseChoice& choice : pauseChoices) {
            // A choice without seconds is the open-ended pause; past this check the value can be
            // dereferenced.
            if (!choice.seconds) {
                addItem(*pause, choice.title, actions.goOffDutyUntilReturned);
                continue;
            }
            addItem(*pause, choice.title, [goOffDutyFor = actions.goOffDutyFor, choice] {
                if (goOffDutyFor) goOffDutyFor(*choice.seconds);
            });
        }
    }
    menu.addSeparator();
    // Built by hand because addItem returns no action to make checkable. Qt flips the check mark
    // on a click, while the callback gets no state.
    QAction* mute = menu.addAction(QStringLiteral("Mute bark"));
    mute->setCheckable(true);
    mute->setChecked(muted);
    QObject::connect(mute, &QAction::triggered, &menu, [action = actions.toggleMute] {
        if (action) action();
    });
    addItem(menu, "Settings…", actions.showSettings);
    addItem(menu, "History…", actions.showHistory);
    menu.addSeparator();
    addItem(menu, "About yippYippCPU", actions.showAbout);
    addItem(menu, "Quit yippYippCPU", actions.quit);
}

std::string dogDescription(DogMood mood, const std::optional<std::string>& barkingAt,
                           bool offDuty) {
    if (offDuty) return "yippYippCPU: off duty, watching paused";
    // Barking without a known app falls through to the plain mood name.
    if (mood == DogMood::barking && barkingAt) return "yippYippCPU: barking at " + *barkingAt;
    return "yippYippCPU: " + std::string(toString(mood));
}

}  // namespace yipp
