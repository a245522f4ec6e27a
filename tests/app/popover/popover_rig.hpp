#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <memory>

#include "app/desktop/alt_key_monitor.hpp"
#include "app/popover/dog_portrait.hpp"
#include "app/popover/entity_row.hpp"
#include "app/popover/popover_view.hpp"
#include "tests/app/coordination/coordinator_rig.hpp"

namespace yipp::testing {

// A popover view over a coordinator of fakes, with the hour of day, the Alt key and the user
// in the test's hands. The coordinator's processes belong to user 501.
struct PopoverRig {
    static constexpr uint32_t user = 501;

    explicit PopoverRig(std::shared_ptr<FakeAsyncPauser> pauser = nullptr, bool ioDelegated = true)
        : rig(std::move(pauser), ioDelegated) {}

    CoordinatorRig rig;
    bool altHeld = false;
    int hour = 12;
    AltKeyMonitor altKey{rig.clock, [this] { return altHeld; }};
    std::shared_ptr<SkinRegistry> skins = std::make_shared<SkinRegistry>();
    // No icon theme: rows show the bundled glyphs, the same on every machine.
    std::shared_ptr<AppIcons> icons =
        std::make_shared<AppIcons>([](const QString&) { return QIcon(); });
    int settingsOpened = 0;
    std::unique_ptr<PopoverView> view;

    PopoverEnvironment environment() {
        PopoverEnvironment environment;
        environment.clock = &rig.clock;
        environment.skins = skins;
        environment.icons = icons;
        environment.localHour = [this](Date) { return hour; };
        environment.shortTime = [](Date date) {
            const auto seconds = static_cast<qint64>(date.unixSeconds());
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC)
                .toString(QStringLiteral("HH:mm"))
                .toStdString();
        };
        environment.currentUID = user;
        environment.physicalMemory = eightGiB;
        return environment;
    }

    // The coordinator's first tick runs at once.
    void start(std::vector<Entity> entities, MachineState machine = strainedMachine()) {
        rig.settings->setLimitsSetting(quickLimits());
        rig.show(std::move(entities), machine);
        rig.start();
    }

    // A new view, as the panel makes for each opening.
    PopoverView& open(double maxListHeight = PopoverView::defaultMaxListHeight) {
        view.reset();
        view = std::make_unique<PopoverView>(
            *rig.coordination, altKey, [this] { ++settingsOpened; }, environment(), maxListHeight);
        return *view;
    }

    // Runs the queued redraws and the layout passes they set off, which climb one parent
    // widget per turn of the event loop.
    static void settle() {
        for (int turn = 0; turn < 4; ++turn) QCoreApplication::processEvents();
    }

    // Moves time on (ticks and Alt polls run on the way) and lets the view catch up.
    void advance(double seconds) {
        rig.clock.advance(seconds);
        settle();
    }

    std::string headline() const { return view->headline().toStdString(); }
    std::string secondLine() const { return view->secondLine().toStdString(); }
};

}  // namespace yipp::testing
