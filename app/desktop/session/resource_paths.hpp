#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace yipp {

// The reverse-DNS id of the installed desktop entry, icon and AppStream component (YIPP_APP_ID
// in the build), so the desktop can match the running program to them.
inline constexpr const char* applicationId = "io.github.yippyippcpu.YippYippCPU";

// Where the program looks for the files it ships beside its binary. The build tree has the
// installed layout, so "<program dir>/../share" serves both a build and an install; the XDG
// data directories catch installs elsewhere.
class ResourcePaths {
public:
    ResourcePaths(QString applicationDir, QStringList dataDirs)
        : applicationDir_(std::move(applicationDir)), dataDirs_(std::move(dataDirs)) {}

    // The running program's directory and the data directories of its environment.
    static ResourcePaths fromEnvironment();

    // Every place a sound file may be, most specific first.
    QStringList soundCandidates(const QString& fileName) const;
    // The first candidate that is a readable file.
    std::optional<QString> findSound(const QString& fileName) const;

private:
    QString applicationDir_;
    QStringList dataDirs_;
};

// The XDG data directories: $XDG_DATA_HOME (default ~/.local/share), then $XDG_DATA_DIRS
// (default /usr/local/share:/usr/share). Relative entries are ignored, as the XDG rules ask.
QStringList xdgDataDirs(const QString& home, const QString& dataHome, const QString& dataDirs);

}  // namespace yipp
