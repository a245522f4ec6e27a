#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

#include "app/coordination/coordination.hpp"
#include "app/coordination/history_keeping.hpp"
#include "app/coordination/settings_notifier.hpp"
#include "app/desktop/alt_key_monitor.hpp"
#include "app/desktop/desktop_notifier.hpp"
#include "app/desktop/session/autostart_entry.hpp"
#include "app/desktop/sound_output.hpp"
#include "app/desktop/tray/tray_panel_hints.hpp"
#include "app/desktop/watchers/desktop_theme_watcher.hpp"
#include "app/desktop/watchers/motion_preference.hpp"
#include "app/desktop/watchers/tray_host_watcher.hpp"
#include "app/dog/app_icon_updater.hpp"
#include "app/dog/bark_player.hpp"
#include "app/dog/dog_animator.hpp"
#include "app/dog/off_duty_skin.hpp"
#include "app/dog/status_item_controller.hpp"
#include "app/popover/popover_environment.hpp"
#include "app/settings/settings_services.hpp"
#include "app/shell/bark_reminders.hpp"
#include "app/shell/no_tray_notices.hpp"
#include "app/shell/status_menu.hpp"
#include "core/actions/process_signaller.hpp"
#include "core/settings/defaults_store.hpp"

namespace yipp {

class HistoryWindow;
class PopoverController;
class SettingsWindowController;
class SleepWakeWatcher;

// The operating-system side of the shell; the program entry fills in the real ones.
struct ShellServices {
    ShellServices(Clock& realClock, Timers& realTimers) : clock(realClock), timers(realTimers) {}

    Clock& clock;
    Timers& timers;
    std::shared_ptr<LogSink> log;
    std::shared_ptr<DefaultsStore> defaults;
    std::shared_ptr<AsyncSampler> sampler;
    std::shared_ptr<ProcessSignaller> signaller;
    std::shared_ptr<AsyncPauser> pauser;         // none: apps cannot be paused
    std::shared_ptr<PausedApps> pausedApps;      // what the pauser's keeper reports
    std::shared_ptr<IoDelegation> ioDelegation;  // none: disk time is never shared
    std::optional<UsualUsageStore> usualStore;
    std::optional<std::filesystem::path> historyFile;  // none: nowhere to keep history
    std::shared_ptr<SoundOutput> sound;
    SoundResolver soundResolver;
    StatusItemDesktop trayDesktop;
    SleepWakeWatcher* sleepWake = nullptr;      // none: no sleep notifications
    UnitOomWatcher* unitKills = nullptr;        // none: systemd-oomd's kills go unheard
    EarlyoomWatcher* earlyoomKills = nullptr;   // none: earlyoom's kills go unheard
    MotionPreference* motion = nullptr;         // none: the dog always animates
    std::function<void()> quitApplication;      // ends the event loop
    std::optional<AutostartEntry> autostart;    // none: the current user's
    uint64_t physicalMemory = 0;                // bytes
    AppNameLookup appName;                      // names of app keys in the exceptions
    std::shared_ptr<DesktopNotifier> notifier;  // none: nobody hears of alerts without a tray
    // Starts the program afresh after the event loop ends; none: a tray host that starts
    // after the app is not moved into.
    std::function<void()> restartApplication;
    // What the desktop tells of the tray's panel colour; none: nothing, the palette's ink.
    std::function<TrayPanelHints()> trayPanelHints;
    DesktopThemeWatcher* desktopTheme = nullptr;  // none: the panel colour is read at start only
};

// The application shell: builds every long-lived part in order, wires them together and owns
// what belongs to no single part: the status menu, the tooltip, barking and its reminders,
// following the chosen skin, the About window and saving at exit.
class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(ShellServices services, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Builds and wires everything, then starts the watch.
    void launch();
    // Saves what was learned; called on every orderly exit.
    void terminate();
    // A second start asks the running dog to come forward: its popover opens (or stays open).
    void activate();

    Coordination* coordination() const { return coordination_.get(); }
    StatusItemController* status() const { return status_.get(); }
    PopoverController* popover() const { return popover_.get(); }
    SettingsWindowController* settingsWindow() const { return settingsWindow_.get(); }
    HistoryWindow* historyWindow() const { return historyWindow_.get(); }
    const BarkReminders* reminders() const { return reminders_.get(); }
    NoTrayNotices* noTrayNotices() const { return noTrayNotices_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followDesktopColours();
    void buildSettings();
    void buildCoordination();
    void buildSettingsWindow();
    void buildDog();
    void buildPopover();
    void wireClicksAndMenu();
    void wireCoordinator();
    void wireNoTrayNotices();
    void watchForTrayHost();
    void notifyAlert();
    void openPopoverFromNotification();
    void quitFromNotification(const EntityKey& key);
    void leftClick();
    void showSettings();
    void openSettingsFromPopover();
    void showHistory();
    void openHistoryFromPopover();
    void makeMenu(QMenu& menu);
    PopoverEnvironment popoverEnvironment();
    void refreshDog();
    void playBark();
    void scheduleReminders();
    void observeSkin();
    void applyTrayInk();
    void showAbout();
    std::shared_ptr<Skin> currentSkin() const;
    std::shared_ptr<Skin> trayLook();

    ShellServices services_;
    Logger log_;
    std::shared_ptr<SettingsStore> settings_;
    std::unique_ptr<SettingsNotifier> settingsNotifier_;
    std::shared_ptr<SkinRegistry> skins_;
    std::unique_ptr<HistoryKeeping> history_;
    std::unique_ptr<Coordination> coordination_;
    AppCoordinator* coordinator_ = nullptr;  // the coordination's watch loop
    std::unique_ptr<SettingsWindowController> settingsWindow_;
    std::unique_ptr<HistoryWindow> historyWindow_;
    std::unique_ptr<StatusItemController> status_;
    std::unique_ptr<DogAnimator> animator_;
    std::shared_ptr<OffDutySkin> offDuty_;
    StatusMenuShape menuShape_;
    AppIconUpdater iconUpdater_;
    std::unique_ptr<AltKeyMonitor> altKey_;
    std::unique_ptr<PopoverController> popover_;
    std::unique_ptr<BarkPlayer> bark_;
    std::unique_ptr<BarkReminders> reminders_;
    std::unique_ptr<NoTrayNotices> noTrayNotices_;
    std::unique_ptr<TrayHostWatcher> trayHosts_;
};

}  // namespace yipp
