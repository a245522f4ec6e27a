#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileSystemWatcher>
#include <QObject>
#include <optional>

#include "app/desktop/watchers/desktop_theme.hpp"

namespace yipp {

// Follows the desktop's theme as its files and the settings portal tell it, and says when the
// panels' colours change: Plasma rewrites kdeglobals, lxqt its lxqt.conf, GTK its settings.ini,
// and the portal signals "color-scheme". Folders are watched, since settings are written by
// replacing the file.
class DesktopThemeWatcher : public QObject {
    Q_OBJECT

public:
    explicit DesktopThemeWatcher(DesktopThemeFiles files = DesktopThemeFiles::fromEnvironment(),
                                 const QDBusConnection& bus = QDBusConnection::sessionBus(),
                                 QObject* parent = nullptr);

    const DesktopTheme& theme() const { return theme_; }

signals:
    void changed();

private slots:
    void settingChanged(const QDBusMessage& message);
    void portalReply(const QDBusMessage& reply);

private:
    void watchFiles();
    void reread();

    DesktopThemeFiles files_;
    QDBusConnection bus_;
    QFileSystemWatcher watcher_;
    std::optional<bool> portalDark_;
    DesktopTheme theme_;
};

}  // namespace yipp
