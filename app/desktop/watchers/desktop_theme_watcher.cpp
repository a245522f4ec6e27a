/*
 * Keeps the last theme read and emits changed when a new reading differs from it. File and folder
 * events, the portal's signal and its first reply all lead to reread, which reads the files again
 * and combines them with portalDark_. That member remembers the portal's last answer, because a
 * file event brings none.
 */
#include "app/desktop/watchers/desktop_theme_watcher.hpp"

#include <QDir>
#include <QFileInfo>
#include <utility>

#include "app/desktop/watchers/portal_settings.hpp"

namespace yipp {
namespace {

const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

}  // namespace

DesktopThemeWatcher::DesktopThemeWatcher(DesktopThemeFiles files, const QDBusConnection& bus,
                                         QObject* parent)
    : QObject(parent), files_(std::move(files)), bus_(bus) {
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { reread(); });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { reread(); });
    // Watching starts before the first read, so a write between the two still causes a reread.
    // This first theme is set without a signal; owners get it from theme().
    watchFiles();
    theme_ = readDesktopTheme(files_, portalDark_);
    if (!bus_.isConnected()) return;
    bus_.connect(PortalSettings::service, PortalSettings::path, PortalSettings::interface,
                 QStringLiteral("SettingChanged"), this, SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read =
        QDBusMessage::createMethodCall(PortalSettings::service, PortalSettings::path,
                                       PortalSettings::interface, QStringLiteral("Read"));
    read << appearance << colorScheme;
    read.setAutoStartService(false);  // a portal comes with the desktop; we never start one
    bus_.callWithCallback(read, this, SLOT(portalReply(QDBusMessage)));
}

void DesktopThemeWatcher::watchFiles() {
    QStringList paths;
    for (const QString& file : {files_.kdeglobals(), files_.lxqtConfig(), files_.gtkSettings()}) {
        // A settings file that does not exist yet is noticed through its folder. If the lxqt
        // folder is missing too, its creation shows in the config folder, and the reread that
        // follows adds it here.
        const QFileInfo info(file);
        if (info.exists()) paths << file;
        if (info.dir().exists()) paths << info.dir().path();
    }
    paths.removeDuplicates();
    // The list is asked for afresh each time because QFileSystemWatcher drops a path once its file
    // is removed or renamed.
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString& path : paths) {
        if (!watched.contains(path)) watcher_.addPath(path);
    }
}

void DesktopThemeWatcher::settingChanged(const QDBusMessage& message) {
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != appearance ||
        arguments[1].toString() != colorScheme)
        return;
    // A value that is no number becomes 0, which means no preference, and GTK's file is consulted
    // again.
    portalDark_ = portalPrefersDark(PortalSettings::unwrapped(arguments[2]).toUInt());
    reread();
}

void DesktopThemeWatcher::portalReply(const QDBusMessage& reply) {
    // An error or empty reply leaves portalDark_ as it was, so the theme already read stands.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return;
    portalDark_ =
        portalPrefersDark(PortalSettings::unwrapped(reply.arguments().constFirst()).toUInt());
    reread();
}

void DesktopThemeWatcher::reread() {
    watchFiles();  // a file written by replacing it is a new file to watch
    DesktopTheme fresh = readDesktopTheme(files_, portalDark_);
    // One save can raise several file and folder events; those that change nothing end here.
    if (fresh == theme_) return;
    // Stored before the signal, so a listener that calls theme() gets the new one.
    theme_ = std::move(fresh);
    emit changed();
}

}  // namespace yipp
