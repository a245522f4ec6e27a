#include "app/desktop/session/single_instance.hpp"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace yipp {

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& lockPath) {
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    auto instance = std::make_unique<SingleInstance>(lockPath);
    instance->lock_.setStaleLockTime(0);  // only a dead holder makes the lock stale
    if (instance->lock_.tryLock(0)) return instance;
    if (instance->lock_.error() == QLockFile::LockFailedError) return nullptr;
    // Nowhere to keep the lock: better two dogs than none.
    return std::make_unique<SingleInstance>(QString());
}

QString SingleInstance::defaultLockPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/yippYippCPU/instance-%1.lock").arg(::getuid());
}

}  // namespace yipp
