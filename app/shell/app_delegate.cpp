#include "app/shell/app_delegate.hpp"

#include <QApplication>
#include <QEvent>
#include <algorithm>

#include "app/desktop/watchers/sleep_wake_watcher.hpp"
#include "app/dog/motion_follower.hpp"
#include "app/dog/tray_ink.hpp"
#include "app/history/history_window.hpp"
#include "app/popover/popover_controller.hpp"
#include "app/popover/popover_view.hpp"
#include "app/settings/settings_window_controller.hpp"
#include "app/shell/about_dialog.hpp"
#include "app/shell/status_menu.hpp"
#include "core/actions/process_actions.hpp"

namespace yipp {

// The logger is made from services_.log, not from the parameter, which has been moved from by
// then; this relies on services_ being declared before log_.
AppDelegate::AppDelegate(ShellServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), log_(services_.log, "shell") {}

// Defined here because the header only forward-declares the history window, the popover and the
// settings controller, and unique_ptr needs their full types to delete them.
AppDelegate::~AppDelegate() = default;

void AppDelegate::launch() {
    buildSettings();
    buildCoordination();
    buildSettingsWindow();
    buildDog();
    buildPopover();
    wireClicksAndMenu();
    wireCoordinator();
    wireNoTrayNotices();
    watchForTrayHost();
    observeSkin();
    refreshDog();
    coordination_->start();
}

void AppDelegate::buildSettings() {
    // Shared ownership, because the coordinator, the history recorder's callback and the settings
    // window all keep the same store.
    settings_ = std::make_shared<SettingsStore>(services_.defaults, services_.clock.now());
    settingsNotifier_ = std::make_unique<SettingsNotifier>(settings_);
    skins_ = SkinRegistry::followingApplication();
    // Needs skins_, and comes before buildDog() asks for the first skin, so the first frame
    // already has the right ink.
    applyTrayInk();
}

// The tray frames' ink for the user's choice and what the desktop tells of its panel.
void AppDelegate::applyTrayInk() {
    // The hints function is optional, and calling an empty std::function throws, so default hints
    // stand in for it.
    const TrayPanelHints hints =
        services_.trayPanelHints ? services_.trayPanelHints() : TrayPanelHints{};
    skins_->setTrayInk(trayInkFor(settings_->trayInk(), hints));
}

// The coordination room over the sampler, the process actions, the pauser and the killers'
// watchers, with the history of days written on a thread of its own.
void AppDelegate::buildCoordination() {
    history_ = std::make_unique<HistoryKeeping>(services_.historyFile, settings_, services_.clock,
                                                services_.timers, Logger(services_.log, "history"));
    coordination_ = std::make_unique<Coordination>(CoordinationServices{
        .clock = services_.clock,
        .timers = services_.timers,
        .settings = settings_,
        .sampler = services_.sampler,
        .actions = std::make_shared<ProcessActions>(services_.signaller),
        .usualStore = services_.usualStore,
        .log = services_.log,
        .calendar = nullptr,
        .physicalMemory = services_.physicalMemory,
        .pauser = services_.pauser,
        .pausedApps = services_.pausedApps,
        .ioDelegation = services_.ioDelegation,
        .history = history_->recorder(),
        .unitKills = services_.unitKills,
        .earlyoomKills = services_.earlyoomKills,
    });
    coordinator_ = &coordination_->watch();
}

// The settings window's controller; the window itself is made on first use.
void AppDelegate::buildSettingsWindow() {
    QPointer<AppDelegate> self(this);
    settingsWindow_ = std::make_unique<SettingsWindowController>(SettingsServices{
        .settings = settings_,
        .timers = services_.timers,
        .skins = skins_,
        .autostart = services_.autostart ? *services_.autostart : AutostartEntry::forCurrentUser(),
        .forgetUsual =
            [self] {
                if (self) self->coordinator_->forgetUsual();
            },
        .history = &history_->writer(),
        .physicalMemory = services_.physicalMemory,
        .appName = services_.appName,
        .processName = [self](const std::string& path) -> std::optional<std::string> {
            if (!self) return std::nullopt;
            for (const Entity& entity : self->coordinator_->entities()) {
                if (!entity.isApp() && entity.key == EntityKey::process(path))
                    return entity.displayName;
            }
            return std::nullopt;
        },
    });
}

// The tray dog, its animation and the application icon.
void AppDelegate::buildDog() {
    status_ = std::make_unique<StatusItemController>(services_.timers, log_, services_.trayDesktop);
    // The animator delivers frames through a callback; the weak pointer makes a late frame a no-op
    // instead of a call into a destroyed tray item.
    QPointer<StatusItemController> weakStatus(status_.get());
    animator_ = std::make_unique<DogAnimator>(
        services_.timers,
        [weakStatus](const SkinImage& frame) {
            if (weakStatus) weakStatus->setImage(frame);
        },
        currentSkin());
    // The application icon follows the same skin as the tray dog, so both are set wherever the
    // skin or its colours change.
    iconUpdater_.apply(*currentSkin());
    // With animations off on the desktop, the dog holds one picture per mood.
    if (services_.motion) followMotionPreference(*animator_, *services_.motion, *this);
}

// The popover under the dog, whose footer can open the settings, and the bark with its
// reminders.
void AppDelegate::buildPopover() {
    QPointer<AppDelegate> self(this);
    QPointer<StatusItemController> weakStatus(status_.get());
    altKey_ = std::make_unique<AltKeyMonitor>(services_.timers);
    popover_ = std::make_unique<PopoverController>(
        [weakStatus]() -> std::optional<QRect> {
            return weakStatus ? weakStatus->anchorRect() : std::nullopt;
        },
        *altKey_,
        PopoverView::factory(
            *coordination_, *altKey_,
            [self] {
                if (self) self->openSettingsFromPopover();
            },
            popoverEnvironment()),
        services_.clock);
    // While the panel is closed, only the dog shows what a tick brought.
    coordinator_->setPanelShown(
        [self] { return self && self->popover_ && self->popover_->isVisible(); });
    bark_ = std::make_unique<BarkPlayer>(services_.sound, services_.soundResolver, services_.log);
    reminders_ = std::make_unique<BarkReminders>(
        services_.timers, [self] { return self && self->coordinator_->mood() == DogMood::barking; },
        [self] {
            if (self && !self->settings_->soundMuted()) self->playBark();
        });
}

void AppDelegate::wireClicksAndMenu() {
    connect(status_.get(), &StatusItemController::leftClicked, this, &AppDelegate::leftClick);
    QPointer<AppDelegate> self(this);
    status_->setMenuProvider([self](QMenu& menu) {
        if (self) self->makeMenu(menu);
    });
    // Closing the panel by hand acknowledges the alert.
    connect(popover_.get(), &PopoverController::userDismissed, coordinator_,
            &AppCoordinator::popoverDismissedByUser);
}

// Every tick and mood change redraws the dog; a new alert barks and schedules reminders; a kill
// of the system's barks once, with no reminders; the watch stops for sleep and starts again on
// waking.
void AppDelegate::wireCoordinator() {
    AppCoordinator* coordinator = coordinator_;
    connect(coordinator, &AppCoordinator::moodChanged, this, [this] {
        if (coordinator_->mood() != DogMood::barking) reminders_->cancel();
        refreshDog();
    });
    connect(coordinator, &AppCoordinator::published, this, &AppDelegate::refreshDog);
    connect(coordinator, &AppCoordinator::alerted, this, [this] {
        playBark();
        scheduleReminders();
        notifyAlert();
    });
    connect(&coordination_->kills(), &SystemKills::systemStopped, this, [this] { playBark(); });
    if (SleepWakeWatcher* sleepWake = services_.sleepWake) {
        connect(sleepWake, &SleepWakeWatcher::willSleep, coordinator, &AppCoordinator::willSleep);
        connect(sleepWake, &SleepWakeWatcher::didWake, coordinator, &AppCoordinator::didWake);
    }
}

// Without a tray, notifications tell of the missing tray and of every alert; their actions
// work as the panel's would.
void AppDelegate::wireNoTrayNotices() {
    if (!services_.notifier) return;
    noTrayNotices_ = std::make_unique<NoTrayNotices>(*services_.notifier, services_.timers);
    NoTrayNotices* notices = noTrayNotices_.get();
    if (!status_->hasTray()) notices->trayMissing();
    connect(status_.get(), &StatusItemController::trayAppeared, notices, &NoTrayNotices::trayFound);
    connect(notices, &NoTrayNotices::openPanelRequested, this,
            &AppDelegate::openPopoverFromNotification);
    connect(notices, &NoTrayNotices::snoozeRequested, this, [this](const EntityKey& key) {
        coordination_->commands().snooze(key, SnoozeDuration::oneHour);
    });
    connect(notices, &NoTrayNotices::quitRequested, this, &AppDelegate::quitFromNotification);
    connect(&coordination_->kills(), &SystemKills::systemStopped, notices,
            &NoTrayNotices::systemStopped);
    connect(coordinator_, &AppCoordinator::alertingKeysChanged, notices,
            [this] { noTrayNotices_->alertingChanged(coordinator_->alertingKeys()); });

    // With a tray too, when the user asks for it in the Dog tab.
    notices->setBarkNotices(settings_->barkNotifications());
    connect(settingsNotifier_.get(), &SettingsNotifier::changed, notices,
            [this](SettingsField field) {
                if (field == SettingsField::barkNotifications)
                    noTrayNotices_->setBarkNotices(settings_->barkNotifications());
            });
}

// Qt picks the kind of tray once, at start: a StatusNotifierItem host that starts later (the
// AppIndicator extension switched on) is reached by starting again.
void AppDelegate::watchForTrayHost() {
    // There is nothing to watch for when a tray is already there, and no use in watching when the
    // program cannot be started again.
    if (status_->hasTray() || !services_.restartApplication) return;
    trayHosts_ = std::make_unique<TrayHostWatcher>();
    // Queued because the handler destroys the watcher that sent the signal; called directly, it
    // would delete the sender in the middle of its own emission.
    connect(
        trayHosts_.get(), &TrayHostWatcher::hostAppeared, this,
        [this] {
            // A tray may have been found since the watch began, or while this call waited in the
            // queue; then no restart is needed.
            if (status_->hasTray()) return;
            log_.info("a tray appeared; starting again to move into it");
            // Dropping the watcher ends its signals, so that one restart is asked for, not
            // several.
            trayHosts_.reset();
            services_.restartApplication();
        },
        Qt::QueuedConnection);
}

// Logged too, so that an alert leaves a trace wherever it was shown.
void AppDelegate::notifyAlert() {
    std::vector<NoTrayNotices::Alert> alerts;
    std::string names;
    for (const Entity& entity : coordinator_->entities()) {
        if (!coordinator_->alertingKeys().contains(entity.key)) continue;
        // The separator goes in front of every name but the first, so two alerting entities a and
        // b are logged as "a, b".
        names += (names.empty() ? "" : ", ") + entity.displayName;
        // An entity that is alerting but has no breach on record is named in the log and left out
        // of the notification, which needs the breach to show.
        if (const auto breach = coordinator_->breach(entity.key))
            alerts.push_back({QString::fromStdString(entity.displayName), *breach});
    }
    log_.info("barking at " + names);
    if (noTrayNotices_) noTrayNotices_->alerted(alerts);
}

void AppDelegate::openPopoverFromNotification() {
    // A panel that is already open keeps its mode, so the user's view does not change under them.
    if (popover_->isVisible()) return;
    // Set before show(), so the panel opens in the right mode. The alert may have ended by the
    // time the notification is clicked, in which case the plain list is shown.
    coordinator_->setPopoverMode(coordinator_->alertingKeys().empty() ? PopoverMode::list
                                                                      : PopoverMode::alert);
    popover_->show();
}

void AppDelegate::quitFromNotification(const EntityKey& key) {
    for (const Entity& entity : coordinator_->entities()) {
        if (entity.key == key) {
            coordination_->commands().quit(entity, false);
            return;
        }
    }
}

void AppDelegate::terminate() {
    // Nothing stays frozen after the dog: menu, SIGTERM, SIGINT, SIGHUP and logout all end here.
    if (coordination_) coordination_->finish();
    if (history_) history_->finish();
}

void AppDelegate::activate() {
    // leftClick() toggles, so it is called only while the popover is hidden; otherwise a second
    // start would close an open one.
    if (popover_ && !popover_->isVisible()) leftClick();
}

std::shared_ptr<Skin> AppDelegate::currentSkin() const {
    // Looked up on each call and not cached, so a newly chosen skin is used from the next redraw.
    return skins_->skin(settings_->skinID());
}

// While watching is paused the tray dog is off duty, which must not look like a nap.
std::shared_ptr<Skin> AppDelegate::trayLook() {
    const std::shared_ptr<Skin> skin = currentSkin();
    if (!settings_->isPaused(services_.clock.now())) return skin;
    if (!offDuty_ || offDuty_->inner() != skin) offDuty_ = std::make_shared<OffDutySkin>(skin);
    return offDuty_;
}

void AppDelegate::leftClick() {
    // The mode is chosen inside the callback, from the alerts at the time the popover calls it,
    // not from those at the click.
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

PopoverEnvironment AppDelegate::popoverEnvironment() {
    PopoverEnvironment environment =
        PopoverEnvironment::system(services_.clock, skins_, std::make_shared<AppIcons>());
    // The popover cannot open the window by itself: the shell owns it, so the request comes back
    // here.
    environment.openHistory = [self = QPointer(this)] {
        if (self) self->openHistoryFromPopover();
    };
    return environment;
}

// Made on first use; each showing reads the span afresh.
void AppDelegate::showHistory() {
    if (!historyWindow_) {
        historyWindow_ = std::make_unique<HistoryWindow>(HistoryWindowServices{
            .file = services_.historyFile.value_or(std::filesystem::path()),
            .clock = services_.clock,
            .defaults = services_.defaults,
        });
    }
    if (historyWindow_->isVisible()) historyWindow_->reload();
    historyWindow_->show();
    historyWindow_->raise();
    historyWindow_->activateWindow();
}

void AppDelegate::openHistoryFromPopover() {
    // Leaving for another window counts as closing the panel by hand: this is the slot that
    // userDismissed is connected to, so the alert is acknowledged here too.
    coordinator_->popoverDismissedByUser();
    popover_->close();
    showHistory();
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
    actions.openPanel = command([](AppDelegate& shell) { shell.activate(); });
    actions.returnToDuty = command([](AppDelegate& shell) { shell.coordinator_->returnToDuty(); });
    actions.goOffDutyFor = [self](double seconds) {
        if (self) self->coordinator_->goOffDutyFor(seconds);
    };
    actions.goOffDutyUntilReturned =
        command([](AppDelegate& shell) { shell.coordinator_->goOffDutyUntilReturned(); });
    actions.toggleMute = command(
        [](AppDelegate& shell) { shell.settings_->setSoundMuted(!shell.settings_->soundMuted()); });
    actions.showHistory = command([](AppDelegate& shell) { shell.showHistory(); });
    actions.showSettings = command([](AppDelegate& shell) { shell.showSettings(); });
    actions.showAbout = command([](AppDelegate& shell) { shell.showAbout(); });
    actions.quit = command([](AppDelegate& shell) {
        if (shell.services_.quitApplication) shell.services_.quitApplication();
    });
    actions.resumeAllApps =
        command([](AppDelegate& shell) { shell.coordination_->pauses().resumeAllApps(); });
    fillStatusMenu(menu, settings_->isPaused(services_.clock.now()), settings_->soundMuted(),
                   actions, coordination_->pauses().paused().any());
}

void AppDelegate::refreshDog() {
    if (!animator_ || !coordinator_) return;
    const DogMood mood = coordinator_->mood();
    const std::shared_ptr<Skin> skin = currentSkin();
    animator_->update(mood, trayLook());
    iconUpdater_.apply(*skin);
    std::optional<std::string> barkingAt;
    if (const auto headline = coordinator_->headlineEntity())
        barkingAt = headline->first.displayName;
    const bool offDuty = settings_->isPaused(services_.clock.now());
    status_->setDescription(QString::fromStdString(dogDescription(mood, barkingAt, offDuty)));
    // Filled before it opens, so that it opens at its full size.
    const StatusMenuShape shape{offDuty, settings_->soundMuted(),
                                coordination_->pauses().paused().any()};
    if (shape != menuShape_) {
        menuShape_ = shape;
        status_->menuChanged();
    }
}

void AppDelegate::playBark() {
    if (!coordinator_ || settings_->soundMuted()) return;
    const BarkOutcome outcome = bark_->play(std::string(currentSkin()->barkSoundName()));
    // A bark nobody can hear comes as a notification too.
    if (noTrayNotices_) noTrayNotices_->setBarksSilent(outcome == BarkOutcome::silence);
    if (outcome == BarkOutcome::silence) QApplication::beep();
}

void AppDelegate::scheduleReminders() {
    reminders_->restart();
}

void AppDelegate::observeSkin() {
    connect(
        settingsNotifier_.get(), &SettingsNotifier::changed, this,
        [this](SettingsField field) {
            if (field == SettingsField::skinID) refreshDog();
            if (field == SettingsField::trayInk) {
                applyTrayInk();
                if (animator_) animator_->redraw(trayLook());
            }
        },
        Qt::QueuedConnection);
    // The desktop switching between light and dark redraws the dog in the new colours.
    qApp->installEventFilter(this);
    if (services_.desktopTheme)
        connect(services_.desktopTheme, &DesktopThemeWatcher::changed, this,
                &AppDelegate::followDesktopColours);
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        followDesktopColours();
    return QObject::eventFilter(watched, event);
}

void AppDelegate::followDesktopColours() {
    if (!animator_) return;
    applyTrayInk();
    animator_->redraw(trayLook());
    iconUpdater_.apply(*currentSkin());
}

void AppDelegate::showAbout() {
    AboutDialog::present();
}

}  // namespace yipp
