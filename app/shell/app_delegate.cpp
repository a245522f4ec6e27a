#include "app/shell/app_delegate.hpp"

#include <QApplication>

#include "app/desktop/about_dialog.hpp"
#include "app/popover/popover_controller.hpp"
#include "app/popover/popover_view.hpp"
#include "app/settings/settings_window_controller.hpp"
#include "app/shell/status_menu.hpp"
#include "core/settings/process_actions.hpp"

namespace yipp {

AppDelegate::AppDelegate(ShellServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), log_(services_.log, "shell") {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::launch() {
    Clock& clock = *services_.clock;
    Timers& timers = *services_.timers;
    QPointer<AppDelegate> self(this);

    // 1. Settings.
    settings_ = std::make_shared<SettingsStore>(services_.defaults, clock.now());
    settingsNotifier_ = std::make_unique<SettingsNotifier>(settings_);
    skins_ = std::make_shared<SkinRegistry>(DogPalette::fromApplication());

    // 2–4. Sampling, actions and the coordinator.
    CoordinatorServices coordination;
    coordination.settings = settings_;
    coordination.sampler = services_.sampler;
    coordination.actions = std::make_shared<ProcessActions>(services_.signaller);
    coordination.usualStore = services_.usualStore;
    coordination.clock = &clock;
    coordination.timers = &timers;
    coordination.log = services_.log;
    coordination.physicalMemory = services_.physicalMemory;
    coordinator_ = std::make_unique<AppCoordinator>(std::move(coordination));

    // 5. The settings window, made on first use.
    settingsWindow_ = std::make_unique<SettingsWindowController>(SettingsServices{
        .settings = settings_,
        .timers = timers,
        .skins = skins_,
        .autostart = services_.autostart ? *services_.autostart : AutostartEntry::forCurrentUser(),
        .forgetUsual =
            [self] {
                if (self) self->coordinator_->forgetUsual();
            },
        .physicalMemory = services_.physicalMemory,
    });

    // 6–8. The tray dog and the application icon.
    status_ = std::make_unique<StatusItemController>(timers, log_, services_.trayDesktop);
    QPointer<StatusItemController> weakStatus(status_.get());
    animator_ = std::make_unique<DogAnimator>(
        timers,
        [weakStatus](const SkinImage& frame) {
            if (weakStatus) weakStatus->setImage(frame);
        },
        currentSkin());
    iconUpdater_.apply(*currentSkin());

    // 9–10. The popover under the dog, whose footer can open the settings.
    optionKey_ = std::make_unique<OptionKeyMonitor>(timers);
    popover_ = std::make_unique<PopoverController>(
        [weakStatus]() -> std::optional<QRect> {
            return weakStatus ? weakStatus->anchorRect() : std::nullopt;
        },
        *optionKey_,
        PopoverView::factory(
            *coordinator_, *optionKey_,
            [self] {
                if (self) self->openSettingsFromPopover();
            },
            PopoverEnvironment::system(clock, skins_, std::make_shared<AppIcons>())),
        clock);
    // 13. Closing it by hand acknowledges the alert.
    popover_->onUserDismiss = [self] {
        if (self) self->coordinator_->popoverDismissedByUser();
    };
    bark_ = std::make_unique<BarkPlayer>(services_.sound, services_.soundResolver, services_.log);
    reminders_ = std::make_unique<BarkReminders>(
        timers, [self] { return self && self->coordinator_->mood() == DogMood::barking; },
        [self] {
            if (self && !self->settings_->soundMuted()) self->playBark();
        });

    // 11–13. Clicks and the menu.
    status_->onLeftClick = [self] {
        if (self) self->leftClick();
    };
    status_->setMenuProvider([self](QMenu& menu) {
        if (self) self->makeMenu(menu);
    });

    // 14–16. The coordinator's callbacks.
    coordinator_->onMoodChange = [self](DogMood mood) {
        if (!self) return;
        if (mood != DogMood::barking) self->reminders_->cancel();
        self->refreshDog();
    };
    coordinator_->onTick = [self] {
        if (self) self->refreshDog();
    };
    coordinator_->onAlert = [self] {
        if (!self) return;
        self->playBark();
        self->scheduleReminders();
    };

    // 17–18.
    observeSkin();
    refreshDog();
    coordinator_->start(services_.sleepWake);
}

void AppDelegate::terminate() {
    if (coordinator_) coordinator_->saveUsual();
}

void AppDelegate::activate() {
    if (popover_ && !popover_->isVisible()) leftClick();
}

std::shared_ptr<Skin> AppDelegate::currentSkin() const {
    return skins_->skin(settings_->skinID());
}

void AppDelegate::leftClick() {
    popover_->toggle([self = QPointer(this)] {
        if (!self) return;
        AppCoordinator& coordinator = *self->coordinator_;
        coordinator.setPopoverMode(coordinator.alertingKeys().empty() ? PopoverMode::list
                                                                      : PopoverMode::alert);
    });
}

void AppDelegate::showSettings() {
    settingsWindow_->show();
}

void AppDelegate::openSettingsFromPopover() {
    coordinator_->popoverDismissedByUser();
    popover_->close();
    showSettings();
}

void AppDelegate::makeMenu(QMenu& menu) {
    QPointer<AppDelegate> self(this);
    const auto command = [self](auto action) {
        return [self, action] {
            if (self) action(*self);
        };
    };
    StatusMenuActions actions;
    actions.resume = command([](AppDelegate& shell) { shell.coordinator_->resume(); });
    actions.pauseFor = [self](double seconds) {
        if (self) self->coordinator_->pause(seconds);
    };
    actions.pauseUntilResumed =
        command([](AppDelegate& shell) { shell.coordinator_->pauseUntilResumed(); });
    actions.toggleMute = command(
        [](AppDelegate& shell) { shell.settings_->setSoundMuted(!shell.settings_->soundMuted()); });
    actions.showSettings = command([](AppDelegate& shell) { shell.showSettings(); });
    actions.showAbout = command([](AppDelegate& shell) { shell.showAbout(); });
    actions.quit = command([](AppDelegate& shell) {
        if (shell.services_.quitApplication) shell.services_.quitApplication();
    });
    fillStatusMenu(menu, settings_->isPaused(services_.clock->now()), settings_->soundMuted(),
                   actions);
}

void AppDelegate::refreshDog() {
    if (!animator_ || !coordinator_) return;
    const DogMood mood = coordinator_->mood();
    const std::shared_ptr<Skin> skin = currentSkin();
    animator_->update(mood, skin);
    iconUpdater_.apply(*skin);
    std::optional<std::string> barkingAt;
    if (const auto headline = coordinator_->headlineEntity())
        barkingAt = headline->first.displayName;
    status_->setDescription(QString::fromStdString(dogDescription(mood, barkingAt)));
}

void AppDelegate::playBark() {
    if (!coordinator_ || settings_->soundMuted()) return;
    if (bark_->play(std::string(currentSkin()->barkSoundName())) == BarkOutcome::silence)
        QApplication::beep();
}

void AppDelegate::scheduleReminders() {
    reminders_->restart();
}

void AppDelegate::observeSkin() {
    connect(
        settingsNotifier_.get(), &SettingsNotifier::changed, this,
        [this](SettingsField field) {
            if (field == SettingsField::skinID) refreshDog();
        },
        Qt::QueuedConnection);
}

void AppDelegate::showAbout() {
    auto* about = new AboutDialog;
    about->show();
    about->raise();
    about->activateWindow();
}

}  // namespace yipp
