#include "app/desktop/tray/tray_icon_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <utility>

namespace yipp {
namespace {

// 22 gives "22x22/apps".
QString sizeFolder(int side) {
    return QStringLiteral("%1x%1/apps").arg(side);
}

// A name no system theme uses, from the pictures' pixels and sizes.
QString contentName(const std::vector<QImage>& sizes) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const QImage& size : sizes) {
        // One common format, so the same picture gets the same name however its QImage stores it.
        const QImage pixels = size.convertToFormat(QImage::Format_ARGB32);
        const int side[2] = {pixels.width(), pixels.height()};
        // The sizes are hashed too, as 2x8 and 4x4 pictures can have identical bytes.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(side), sizeof side));
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(pixels.constBits()),
                                    pixels.sizeInBytes()));
    }
    return QStringLiteral("yippyippcpu-tray-") +
           QString::fromLatin1(hash.result().toHex().left(16));
}

// Hosts that keep their own icon theme for the item read the folders from here; a fixed
// size per folder, so a frame is never scaled from its neighbour's size.
QByteArray indexText(const std::vector<int>& sides) {
    // Sides 22 and 24 give "Directories=22x22/apps,24x24/apps" and one section for each folder.
    QStringList folders;
    for (int side : sides) folders << sizeFolder(side);
    QByteArray text = "[Icon Theme]\nName=Hicolor\nComment=The tray's frames\nDirectories=";
    text += folders.join(QLatin1Char(',')).toUtf8() + "\n";
    for (int side : sides) {
        text += "\n[" + sizeFolder(side).toUtf8() + "]\nSize=" + QByteArray::number(side) +
                "\nContext=Applications\nType=Fixed\n";
    }
    return text;
}

}  // namespace

TrayIconFolder::TrayIconFolder(const QString& parent, std::function<double()> uptime)
    : uptime_(std::move(uptime)) {
    if (parent.isEmpty() || !QDir(parent).exists()) return;
    folder_ = std::make_unique<QTemporaryDir>(parent + QStringLiteral("/yippYippCPU-tray-XXXXXX"));
}

QString TrayIconFolder::nameFor(const std::vector<QImage>& sizes) {
    if (!isValid() || sizes.empty()) return {};
    const QString name = contentName(sizes);
    // The index goes first, so a frame's folder is listed by the time its file appears.
    if (!writeIndex(sizes) || !writeFrame(name, sizes)) return {};
    return name;
}

bool TrayIconFolder::isSettled(const QString& name) const {
    const auto written = writtenAt_.constFind(name);
    return written != writtenAt_.cend() && uptime_() - *written >= hostRelistDelay;
}

bool TrayIconFolder::writeFrame(const QString& name, const std::vector<QImage>& sizes) {
    const QDir theme(folder_->path() + QStringLiteral("/hicolor"));
    bool wrote = false;
    for (const QImage& size : sizes) {
        const QString folder = sizeFolder(size.width());
        const QString file = theme.filePath(folder + QLatin1Char('/') + name + ".png");
        if (QFile::exists(file)) continue;
        if (!theme.mkpath(folder)) return false;
        // Written whole or not at all: a host may read the folder at any time.
        QSaveFile out(file);
        if (!out.open(QIODevice::WriteOnly) || !size.save(&out, "PNG") || !out.commit())
            return false;
        wrote = true;
    }
    if (!wrote) return true;
    writtenAt_.insert(name, uptime_());
    markFoldersChanged(sizes);
    return true;
}

// A new time on every folder from the frame's up to the root, a second past the last one
// set, so that a host comparing whole seconds sees a change even within the same second.
void TrayIconFolder::markFoldersChanged(const std::vector<QImage>& sizes) {
    lastFolderTime_ = std::max(std::time(nullptr), lastFolderTime_ + 1);
    const timespec times[2] = {{lastFolderTime_, 0}, {lastFolderTime_, 0}};
    QStringList folders;
    for (const QImage& size : sizes) {
        folders << QStringLiteral("/hicolor/") + sizeFolder(size.width())
                << QStringLiteral("/hicolor/%1x%1").arg(size.width());
    }
    folders << QStringLiteral("/hicolor") << QString();
    for (const QString& folder : folders) {
        const QByteArray path = QFile::encodeName(folder_->path() + folder);
        ::utimensat(AT_FDCWD, path.constData(), times, 0);  // a host that misses it rescans later
    }
}

bool TrayIconFolder::writeIndex(const std::vector<QImage>& sizes) {
    // Old and new widths are merged: with 22 and 24 indexed, a frame at 24 and 48 gives 22, 24, 48
    // and a new index. Sorting and removing duplicates makes the comparison below work.
    std::vector<int> sides = indexedSides_;
    for (const QImage& size : sizes) sides.push_back(size.width());
    std::sort(sides.begin(), sides.end());
    sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
    if (sides == indexedSides_) return true;
    if (!QDir(folder_->path()).mkpath(QStringLiteral("hicolor"))) return false;
    QSaveFile index(folder_->path() + QStringLiteral("/hicolor/index.theme"));
    if (!index.open(QIODevice::WriteOnly) || index.write(indexText(sides)) < 0 || !index.commit())
        return false;
    // Remembered only after the commit, so a failed write is tried again with the next frame.
    indexedSides_ = std::move(sides);
    return true;
}

}  // namespace yipp
