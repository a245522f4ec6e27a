#pragma once

#include <QDBusConnection>
#include <QLockFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace yipp {

// One dog per user. It holds a lock beside the settings file and one in the user's runtime
// folder, released when this goes away (or found stale when the holder died), and it yields to
// a dog already on the session bus. The lock beside the settings sits with the files two dogs
// would both write; the runtime one and the bus name still hold when that folder cannot be
// written. The user id in the lock's name keeps two users apart should they share a folder.
class SingleInstance {
public:
    // None when another instance holds any of the locks or the bus name. A lock that cannot be
    // made at all (a read-only folder) does not keep the app from running.
    static std::unique_ptr<SingleInstance> claim(
        const QStringList& lockPaths = defaultLockPaths(),
        const QDBusConnection& bus = QDBusConnection::sessionBus());
    // The lock beside the settings and the one in $XDG_RUNTIME_DIR (where that is set).
    static QStringList defaultLockPaths();
    static QString defaultLockPath();
    static std::optional<QString> runtimeLockPath();

private:
    std::vector<std::unique_ptr<QLockFile>> locks_;
};

}  // namespace yipp
