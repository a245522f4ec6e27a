#include "app/desktop/single_instance.hpp"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

namespace yipp {

std::unique_ptr<SingleInstance> SingleInstance::claim(const QString& lockPath) {
    auto instance = std::make_unique<SingleInstance>(lockPath);
    instance->lock_.setStaleLockTime(0);  // only a dead holder makes the lock stale
    if (!instance->lock_.tryLock(0)) return nullptr;
    return instance;
}

QString SingleInstance::defaultLockPath() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // The user id keeps two users apart when the fallback folder is shared.
    return folder + QStringLiteral("/yippYippCPU-%1.lock").arg(::getuid());
}

}  // namespace yipp
