#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace yipp {

// A private icon theme folder for the tray's frames, so a StatusNotifierItem host that looks
// icons up by name fetches a short name for each new frame instead of every pixmap again.
// Each frame is written once, as hicolor/<side>x<side>/apps/<name>.png for every size it is
// drawn at; its name comes from its pixels, so a frame that comes round again keeps its name
// and its files. The folder is the process's own (mode 0700, under the session's runtime
// folder) and is removed with this object.
//
// Hosts built on GTK's icon theme list a theme's folders once and look again only when a
// folder's time (in whole seconds) has changed, at most every few seconds. So every write
// moves the times of the folders up to the root on by at least a second, and a frame's name
// is offered only once its files have been there longer than such a host waits.
class TrayIconFolder {
public:
    // How long a host may go on with its old listing of the folders, in seconds (GTK looks
    // again at most every 5 s).
    static constexpr double hostRelistDelay = 6;

    // Makes the folder under `parent`; `uptime` tells the seconds for `isSettled`. Without a
    // usable parent the folder is not valid and names nothing.
    TrayIconFolder(const QString& parent, std::function<double()> uptime);

    bool isValid() const { return folder_ && folder_->isValid(); }
    QString path() const { return isValid() ? folder_->path() : QString(); }

    // The icon name of a frame drawn square at each of `sizes`, writing the files that are not
    // there yet. Empty when nothing could be written: the host then has the pixmaps only. It
    // hashes every pixel, so callers keep the name of a frame they show again.
    QString nameFor(const std::vector<QImage>& sizes);
    // Whether every host that reads the folder finds the frame `name` by now.
    bool isSettled(const QString& name) const;

private:
    bool writeFrame(const QString& name, const std::vector<QImage>& sizes);
    bool writeIndex(const std::vector<QImage>& sizes);
    void markFoldersChanged(const std::vector<QImage>& sizes);

    std::unique_ptr<QTemporaryDir> folder_;
    std::function<double()> uptime_;
    std::vector<int> indexedSides_;
    QHash<QString, double> writtenAt_;  // uptime of each frame's last new file
    std::time_t lastFolderTime_ = 0;
};

}  // namespace yipp
