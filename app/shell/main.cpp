// The program entry: a tray application with no main window, one per user.
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <cstdio>
#include <cstdlib>

#include "app/coordination/threaded_pauser.hpp"
#include "app/coordination/threaded_sampler.hpp"
#include "app/desktop/canberra_sound_output.hpp"
#include "app/desktop/closers/async_window_closer.hpp"
#include "app/desktop/closers/kwin_window_closer.hpp"
#include "app/desktop/closers/x11_window_closer.hpp"
#include "app/desktop/dbus_desktop_notifier.hpp"
#include "app/desktop/journal_log_sink.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/pausing/user_manager_units.hpp"
#include "app/desktop/qsettings_defaults_store.hpp"
#include "app/desktop/session/activation_service.hpp"
#include "app/desktop/session/autostart_entry.hpp"
#include "app/desktop/session/platform_choice.hpp"
#include "app/desktop/session/quit_signals.hpp"
#include "app/desktop/session/resource_init.hpp"
#include "app/desktop/session/resource_paths.hpp"
#include "app/desktop/session/single_instance.hpp"
#include "app/desktop/time/qt_clock.hpp"
#include "app/desktop/tray/tray_colors_watcher.hpp"
#include "app/desktop/tray/tray_panel_hints.hpp"
#include "app/desktop/watchers/desktop_motion_preference.hpp"
#include "app/desktop/watchers/desktop_theme_watcher.hpp"
#include "app/desktop/watchers/earlyoom_watcher.hpp"
#include "app/desktop/watchers/power_profile_watcher.hpp"
#include "app/desktop/watchers/screen_saver_motion.hpp"
#include "app/desktop/watchers/sleep_wake_watcher.hpp"
#include "app/desktop/watchers/unit_oom_watcher.hpp"
#include "app/settings/desktop_app_names.hpp"
#include "app/shell/app_delegate.hpp"
#include "core/actions/posix_signaller.hpp"
#include "core/pausing/marking_freezer.hpp"
#include "core/platform/linux/cgroup_freezers.hpp"
#include "core/platform/linux/cgroup_io_delegation.hpp"
#include "core/platform/linux/cgroup_pause_marks.hpp"
#include "core/platform/linux/linux_app_info_provider.hpp"
#include "core/platform/linux/linux_kill_counter_source.hpp"
#include "core/platform/linux/linux_machine_state_source.hpp"
#include "core/platform/linux/linux_pid_fate_source.hpp"
#include "core/platform/linux/linux_process_holder.hpp"
#include "core/platform/linux/linux_signal_system.hpp"
#include "core/platform/linux/linux_unit_cpu_source.hpp"
#include "core/platform/linux/open_file_limit.hpp"
#include "core/platform/linux/procfs_process_source.hpp"
#include "core/sampling/system_info.hpp"

namespace {

using namespace yipp;

// An unset variable gives nullopt, while one set to nothing gives an empty string, so a bare `if`
// on the result tests whether it is set and not whether it has content. The value is copied, so
// later changes to the environment do not reach it. main also passes this function itself as the
// lookup for the platform choice and the desktop entry index.
std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

// Puts together the one sampler that main wraps in a ThreadedSampler. `appInfo` is taken by value
// and moved into the grouper; the caller keeps its own reference, which main needs again for the
// app names.
std::unique_ptr<Sampler> makeSampler(const PowerProfileWatcher& powerProfiles,
                                     std::shared_ptr<AppInfoProvider> appInfo) {
    // The process pass and the machine state read one /proc/meminfo a tick between them.
    auto meminfo = SharedMeminfo::fromProc("/proc");
    // The inner call runs first: the soft limit on open files is raised to the hard one, and its
    // result sets how many files the process source may keep open.
    const std::size_t keptFiles =
        open_file_limit::keptFileBound(open_file_limit::raiseSoftToHard());
    // One reader of the units' counters, for their CPU and their disk.
    const std::shared_ptr<LinuxUnitCpuSource> units = LinuxUnitCpuSource::fromMountTable();
    // `meminfo` goes to both the process source and the machine state source, and `units` fills
    // the last two parameters. Giving either consumer an object of its own would undo the sharing.
    return std::make_unique<Sampler>(
        std::make_shared<ProcfsProcessSource>("/proc", ::getuid(), keptFiles, meminfo),
        AppGrouper(::getpid(), ::getuid(), std::move(appInfo)),
        std::make_shared<LinuxMachineStateSource>(
            std::make_shared<RootedMachineFiles>("/proc", "/sys"), meminfo, powerProfiles.flag()),
        KillWatch(std::make_shared<LinuxKillCounterSource>()), units, units);
}

// The signaller gets its way of closing windows as a callback, so it needs to know nothing of X11
// or KWin. SIGTERM and the other signals go through the LinuxSignalSystem.
std::shared_ptr<ProcessSignaller> makeSignaller(const Logger& log, const Clock& clock) {
    // Wayland lets no app close another's native windows, except through KWin's scripting on
    // KDE Plasma; XWayland's windows close as on X11.
    std::shared_ptr<KWinWindowCloser> kwin;
    // Outside a Wayland session `kwin` stays null, and the closing step below tests for that
    // before using it.
    if (environmentVariable("WAYLAND_DISPLAY")) {
        log.info(
            "Quit asks X11 windows, and on KDE Plasma Wayland windows, to close; other "
            "apps get SIGTERM");
        kwin = std::make_shared<KWinWindowCloser>(log, clock);
    }
    // The X11 closer is made in Wayland sessions too, because XWayland windows are reached through
    // it.
    auto x11 = std::make_shared<X11WindowCloser>(X11WindowCloser::connect());
    // Both wait on other processes, so they run on the closer's thread, never on the GUI's.
    auto closer =
        std::make_shared<AsyncWindowCloser>([x11, kwin](const std::vector<int32_t>& pids) {
            // The signaller speaks in int32_t and the closers in pid_t, so the list is copied into
            // the other type.
            const std::vector<pid_t> ids(pids.begin(), pids.end());
            // X11 is asked first and a true from it ends the attempt; KWin is asked when X11
            // returned false and a KWin closer exists. False from both means that no window was
            // asked to close.
            return x11->closeWindowsOf(ids) || (kwin && kwin->closeWindowsOf(ids));
        });
    // The callback holds the closer by shared pointer, so the closer lives as long as the
    // signaller does. The answer arrives through `done` and not as a return value, since the work
    // happens on another thread.
    return std::make_shared<PosixSignaller>(
        [closer](std::vector<int32_t> pids, ProcessSignaller::QuitAppDone done) {
            closer->closeWindowsOf(std::move(pids), std::move(done));
        },
        std::make_shared<LinuxSignalSystem>());
}

// What each freezer freezes carries a mark on its cgroup, so a start finds it without a journal.
void markFrozenUnits(PauseControls& controls, const procfs::CgroupCpuMounts& mounts) {
    // One mark is made per start and shared by all three freezers below.
    const std::string owner = CgroupPauseMarks::ownMark();
    // Takes the freezer by reference and replaces it in place with a wrapper that marks what it
    // freezes. The same marks object also goes into `controls.marks` under its method, so the
    // keeper reads marks from the place where the wrapper writes them.
    const auto marked = [&](std::shared_ptr<UnitFreezer>& freezer, PauseMethod method,
                            const std::optional<std::string>& root) {
        // A method that is unavailable here stays null and gets no entry in `controls.marks`.
        if (!freezer || !root) return;
        auto marks = std::make_shared<CgroupPauseMarks>(*root, ::getuid(), owner);
        freezer = std::make_shared<MarkingFreezer>(freezer, marks);
        controls.marks.emplace_back(method, std::move(marks));
    };
    // The user manager's units live in the unified hierarchy, so its marks use the same root as
    // the direct unified freezer; v1 uses the freezer mount.
    marked(controls.userManager, PauseMethod::userManager, mounts.unified);
    marked(controls.unified, PauseMethod::unifiedFreeze, mounts.unified);
    marked(controls.v1, PauseMethod::v1Freezer, mounts.freezer);
}

// Pausing apps: the user manager where it can freeze units, else their cgroups, else signals.
// The keeper's reports of what is paused reach `pausedApps` as its answers do.
std::shared_ptr<ThreadedPauser> makePauser(std::shared_ptr<ProcessSignaller> signaller,
                                           const std::shared_ptr<PausedApps>& pausedApps,
                                           std::shared_ptr<IoDelegation> io, const Logger& log) {
    // The journal of paused apps is kept in this folder. Without it the result is null, which the
    // shell takes to mean that apps cannot be paused.
    const auto stateFolder = PauseJournal::defaultStateFolder();
    if (!stateFolder) {
        log.info("no state folder; apps cannot be paused");
        return nullptr;
    }
    const procfs::CgroupCpuMounts mounts = LinuxUnitCpuSource::mountsFromTable();
    PauseControls controls;
    // One object serves both as freezer and as weigher. markFrozenUnits later wraps the freezer
    // role alone, so weights still go straight to this object.
    auto userManager = std::make_shared<UserManagerUnits>(QDBusConnection::sessionBus(), ::getuid(),
                                                          std::move(io));
    controls.userManager = userManager;
    controls.userManagerWeights = userManager;
    // The two hierarchies are tested separately, since a system can mount both; each one found
    // adds its own controls.
    if (mounts.unified) {
        controls.unified = std::make_shared<UnifiedFreezer>(*mounts.unified);
        controls.unifiedWeights = std::make_shared<UnifiedWeigher>(*mounts.unified);
    }
    if (mounts.freezer) controls.v1 = std::make_shared<V1Freezer>(*mounts.freezer);
    // Must come after the freezers are set, as null ones are skipped, and before `controls` is
    // moved into the keeper.
    markFrozenUnits(controls, mounts);
    controls.processes = std::make_shared<LinuxProcessHolder>(std::move(signaller));
    // The guard is given this process, its ancestors and the user's id.
    const int32_t self = ::getpid();
    auto keeper = std::make_unique<PauseKeeper>(
        std::move(controls), PauseJournal(*stateFolder, ::getuid()),
        DesktopGuard{self, std::nullopt, processAncestors(self), ::getuid()});
    // Taken before the unique pointer is moved away. The keeper itself stays at the same address,
    // so the reference holds for as long as the pauser owns it.
    PauseKeeper& reporting = *keeper;
    auto pauser = std::make_shared<ThreadedPauser>(std::move(keeper));
    // Before any call reaches the keeper's thread: the first is queued after this.
    PausedApps::listenTo(reporting, pausedApps, pauser.get());
    // The pid is looked up whenever this function is called, not captured once, so a tray host
    // that has restarted is found under its new pid.
    pauser->findTrayHost([]() -> std::optional<int32_t> {
        // The StatusNotifierItem host's process; an XEmbed tray is known by its name instead.
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        ask.setArguments({QStringLiteral("org.kde.StatusNotifierWatcher")});
        // Blocks the calling thread for up to 2000 ms. If nobody owns the watcher's name, the bus
        // answers with an error, the reply is invalid and the result is nullopt.
        const QDBusReply<uint> pid = QDBusConnection::sessionBus().call(ask, QDBus::Block, 2000);
        if (!pid.isValid()) return std::nullopt;
        return static_cast<int32_t>(pid.value());
    });
    return pauser;
}

// The search paths are read from the environment once, here, and kept inside the returned
// function; each call then looks up one file name and gives nullopt if it is not found.
SoundResolver soundResolver() {
    return [paths = ResourcePaths::fromEnvironment()](
               const std::string& fileName) -> std::optional<std::string> {
        const auto found = paths.findSound(QString::fromStdString(fileName));
        if (!found) return std::nullopt;
        return found->toStdString();
    };
}

}  // namespace

int main(int argc, char** argv) {
    // Qt reads its platform variable while QApplication is constructed, so this has to be set
    // before that. With no preference the environment is left as it was.
    if (const auto platform = preferredQtPlatform(environmentVariable))
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    // The tray dog repaints every frame. Through X shared memory each repaint first waits for
    // a round trip to the X server; sending the few kilobytes over the socket needs none.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("yippYippCPU"));
    QApplication::setDesktopFileName(QString::fromLatin1(applicationId));
    // Otherwise closing the settings or history window could end the program, which has no main
    // window to keep it running.
    QApplication::setQuitOnLastWindowClosed(false);
    initResources();

    const auto log = makeSystemLogSink();
    // Held until main returns or a restart releases it, so a second start fails to claim it for
    // the whole run.
    auto instance = SingleInstance::claim();
    if (!instance) {
        // Started from a menu nobody reads stderr: the running dog shows itself instead.
        const bool answered = ActivationService::activateRunning();
        std::fprintf(stderr, "yippYippCPU is already running%s.\n",
                     answered ? "; its popover opens" : "");
        // Handing over to the running dog counts as success, whether or not it answered.
        return 0;
    }
    // A failure here is logged and the start goes on.
    if (const auto error = AutostartEntry::forCurrentUser().adoptIfInstalled())
        Logger(log, "shell").error(*error);

    // The shell keeps references and plain pointers to many of the objects from here on. They are
    // declared before it, so they are destroyed after it; keep that order when adding one.
    QtClock clock;
    QtTimers timers;
    PowerProfileWatcher powerProfiles;
    SleepWakeWatcher sleepWake;
    DesktopMotionPreference desktopMotion;
    ScreenSaverMotion motion(&desktopMotion);
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::quitRequested, &app, &QApplication::quit);

    ShellServices services(clock, timers);
    services.log = log;
    services.defaults =
        std::make_shared<QSettingsDefaultsStore>(QSettingsDefaultsStore::defaultPath(), log);
    const auto appInfo = std::make_shared<LinuxAppInfoProvider>(
        DesktopEntryIndex::fromEnvironment(environmentVariable));
    services.sampler = std::make_shared<ThreadedSampler>(makeSampler(powerProfiles, appInfo));
    services.signaller = makeSignaller(Logger(log, "shell"), clock);
    services.pausedApps = std::make_shared<PausedApps>();
    // Left null without a unified hierarchy, which the shell reads as disk time never being
    // shared.
    if (const auto unified = LinuxUnitCpuSource::mountsFromTable().unified)
        services.ioDelegation = std::make_shared<CgroupIoDelegation>(*unified, ::getuid());
    services.pauser = makePauser(services.signaller, services.pausedApps, services.ioDelegation,
                                 Logger(log, "shell"));
    if (const auto folder = UsualUsageStore::defaultDataFolder())
        services.usualStore = UsualUsageStore(*folder);
    if (const auto folder = HistoryStore::defaultStateFolder())
        services.historyFile = *folder / HistoryStore::relativePath;
    services.sound = std::make_shared<CanberraSoundOutput>();
    services.soundResolver = soundResolver();
    services.sleepWake = &sleepWake;
    UnitOomWatcher unitKills(Logger(log, "kills"));
    // Null until launch has built the coordination; the lookup below answers nullopt until then.
    // It is captured by reference, so the assignment after launch reaches the watcher.
    const std::vector<Entity>* lastSeen = nullptr;  // the watch loop's, once it is made
    EarlyoomWatcher earlyoomKills(Logger(log, "kills"), std::make_shared<LinuxPidFateSource>(),
                                  [&lastSeen](int32_t pid) -> std::optional<uint64_t> {
                                      if (!lastSeen) return std::nullopt;
                                      for (const Entity& entity : *lastSeen) {
                                          for (const ProcessSample& member : entity.members) {
                                              // A pid can be reused, but together with its start
                                              // ticks it names one process, so the watcher can
                                              // tell the process last seen from a newcomer with
                                              // the same number.
                                              if (member.process.pid() == pid)
                                                  return member.process.identity.startTicks;
                                          }
                                      }
                                      return std::nullopt;
                                  });
    services.unitKills = &unitKills;
    services.earlyoomKills = &earlyoomKills;
    services.motion = &motion;
    services.quitApplication = [] { QApplication::quit(); };
    services.physicalMemory = SystemInfo::physicalMemory();
    DesktopThemeWatcher desktopTheme;
    // An XEmbed tray's own colours count as the desktop's: they change with its theme.
    TrayColorsWatcher trayColors;
    // One signal is connected to another, so listeners to the theme watcher hear of both kinds of
    // change.
    QObject::connect(&trayColors, &TrayColorsWatcher::changed, &desktopTheme,
                     &DesktopThemeWatcher::changed);
    services.desktopTheme = &desktopTheme;
    // Read afresh on every call. The theme comes from the watcher and replaces whatever the hints
    // held for it.
    services.trayPanelHints = [&desktopTheme] {
        TrayPanelHints hints = readTrayPanelHints();
        hints.theme = desktopTheme.theme();
        return hints;
    };
    services.appName = desktopAppNames(appInfo);
    services.notifier = std::make_shared<DbusDesktopNotifier>(Logger(log, "notifications"));
    bool restart = false;
    // The flag is set first, then the loop is asked to end, so the restart takes the same way out
    // as a normal quit, with terminate saving on the way.
    services.restartApplication = [&restart] {
        restart = true;
        QApplication::quit();
    };

    // `services` is moved from here and must not be used afterwards.
    AppDelegate shell(std::move(services));
    // Connected before launch. Quit signals, the shell's own quit and a restart all end through
    // QApplication::quit, so this one connection saves for each of them.
    QObject::connect(&app, &QApplication::aboutToQuit, &shell, &AppDelegate::terminate);
    shell.launch();

    // The earlyoom watcher checks a pid's start against the last tick's.
    lastSeen = &shell.coordination()->watch().entities();

    // Made after launch, so a request from a second start finds the popover already built.
    ActivationService activation;
    QObject::connect(&activation, &ActivationService::activated, &shell, &AppDelegate::activate);
    if (!activation.registerOnBus()) {
        Logger(log, "shell").info("not on the session bus; a second start cannot reach this one");
    }
    const int status = app.exec();
    // execv replaces the program without running destructors, so whatever has to be saved must
    // already have been saved in terminate. /proc/self/exe names the running binary whatever
    // argv[0] says, and the variables set at the top of main are inherited.
    if (restart) {
        // The same program in the same process, after an orderly exit; the lock goes first.
        instance.reset();
        ::execv("/proc/self/exe", argv);
        // Reached when execv fails, since on success it does not return; the program then ends
        // with the loop's status.
        Logger(log, "shell").error("starting again failed");
    }
    return status;
}
