#pragma once

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace yipp {

// A private icon theme folder for the tray's frames, so a StatusNotifierItem host that looks
// icons up by name fetches a short name for each new frame instead of every pixmap again.
// Each frame is written once, as hicolor/<side>x<side>/apps/<name>.png for every size it is
// drawn at; its name comes from its pixels, so a frame that comes round again keeps its name
// and its files. The folder is the process's own (mode 0700, under the session's runtime
// folder) and is removed with this object.
class TrayIconFolder {
public:
    // Makes the folder under `parent`. Without a usable parent the folder is not valid and
    // names nothing.
    explicit TrayIconFolder(const QString& parent);

    bool isValid() const { return folder_ && folder_->isValid(); }
    QString path() const { return isValid() ? folder_->path() : QString(); }

    // The icon name of a frame drawn square at each of `sizes`, writing the files that are not
    // there yet. Empty when nothing could be written: the host then has the pixmaps only. It
    // hashes every pixel, so callers keep the name of a frame they show again.
    QString nameFor(const std::vector<QImage>& sizes);

private:
    bool writeFrame(const QString& name, const std::vector<QImage>& sizes);
    bool writeIndex(const std::vector<QImage>& sizes);

    std::unique_ptr<QTemporaryDir> folder_;
    std::vector<int> indexedSides_;
};

}  // namespace yipp
