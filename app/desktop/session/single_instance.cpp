/*
 * Decides whether this process may run as the user's one instance. claim() takes a file lock at
 * each given path, then asks the session bus whether the application's name is already owned; a
 * lock held elsewhere or an owned name gives null. The locks live in the returned object, so
 * destroying it releases them.
 */
#include "app/desktop/session/single_instance.hpp"

#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/desktop/session/resource_paths.hpp"

namespace yipp {

namespace {

bool anotherDogOnTheBus(const QDBusConnection& bus) {
    // Without a usable bus the answer is no, which leaves the decision to the file locks.
    if (!bus.isConnected() || !bus.interface()) return false;
    const QDBusReply<bool> owned =
        bus.interface()->isServiceRegistered(QString::fromLatin1(applicationId));
    return owned.isValid() && owned.value();
}

QString lockName() {
    return QStringLiteral("/yippYippCPU/instance-%1.lock").arg(::getuid());
}

}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::claim(const QStringList& lockPaths,
                                                      const QDBusConnection& bus) {
    auto instance = std::unique_ptr<SingleInstance>(new SingleInstance());
    for (const QString& path : lockPaths) {
        // QLockFile does not create folders, so without this a missing one would make the lock
        // fail.
        QDir().mkpath(QFileInfo(path).absolutePath());
        auto lock = std::make_unique<QLockFile>(path);
        lock->setStaleLockTime(0);  // only a dead holder makes the lock stale
        if (lock->tryLock(0)) {
            instance->locks_.push_back(std::move(lock));
        } else if (lock->error() == QLockFile::LockFailedError) {
            // Dropping `instance` here also releases the locks taken from earlier paths.
            return nullptr;
        }
        // Nowhere to keep this lock: the others, and the bus, still tell.
    }
    if (anotherDogOnTheBus(bus)) return nullptr;
    return instance;
}

QStringList SingleInstance::defaultLockPaths() {
    QStringList paths{defaultLockPath()};
    if (const auto runtime = runtimeLockPath()) paths << *runtime;
    return paths;
}

QString SingleInstance::defaultLockPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + lockName();
}

std::optional<QString> SingleInstance::runtimeLockPath() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset variable reads as an empty string, which is not absolute either, so both cases give
    // no path.
    if (!QDir::isAbsolutePath(runtime)) return std::nullopt;
    return runtime + lockName();
}

}  // namespace yipp
