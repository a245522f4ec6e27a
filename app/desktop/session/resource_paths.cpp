/*
 * Lists the places where a sound file may lie and picks the first that can be read. The
 * environment is consulted once, in fromEnvironment; later lookups use the stored folders but test
 * the disk afresh. The order of the list decides which copy wins.
 */
#include "app/desktop/session/resource_paths.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace yipp {
namespace {

const QString soundsFolder = QStringLiteral("yippYippCPU/sounds");

}  // namespace

ResourcePaths ResourcePaths::fromEnvironment() {
    return ResourcePaths(QCoreApplication::applicationDirPath(),
                         xdgDataDirs(QDir::homePath(), qEnvironmentVariable("XDG_DATA_HOME"),
                                     qEnvironmentVariable("XDG_DATA_DIRS")));
}

QStringList ResourcePaths::soundCandidates(const QString& fileName) const {
    QStringList candidates;
    // With /opt/yipp/bin the folder searched is /opt/yipp/share/yippYippCPU/sounds. An empty
    // program folder is skipped, since the path would then start at the root.
    if (!applicationDir_.isEmpty()) {
        candidates << QDir::cleanPath(applicationDir_ + "/../share/" + soundsFolder + "/" +
                                      fileName);
    }
    for (const QString& dir : dataDirs_) {
        candidates << QDir::cleanPath(dir + "/" + soundsFolder + "/" + fileName);
    }
    // A program in /usr/bin and the data folder /usr/share give the same path; the first one
    // stays, so the order holds.
    candidates.removeDuplicates();
    return candidates;
}

std::optional<QString> ResourcePaths::findSound(const QString& fileName) const {
    for (const QString& candidate : soundCandidates(fileName)) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isReadable()) return candidate;
    }
    return std::nullopt;
}

QStringList xdgDataDirs(const QString& home, const QString& dataHome, const QString& dataDirs) {
    QStringList dirs;
    const QString userDir = !dataHome.isEmpty() ? dataHome
                            : !home.isEmpty()   ? home + "/.local/share"
                                                : QString();
    // An empty userDir is not absolute, so this check drops it too.
    if (QDir::isAbsolutePath(userDir)) dirs << userDir;
    const QString systemDirs =
        dataDirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : dataDirs;
    for (const QString& dir : systemDirs.split(':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(dir)) dirs << dir;
    }
    return dirs;
}

}  // namespace yipp
