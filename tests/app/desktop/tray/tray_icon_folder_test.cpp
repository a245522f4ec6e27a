/*
 * Checks the private icon theme that lets a tray host load frames by name. A frame is a set of
 * images, one for each size; its pixels decide its name, and its first use writes one PNG per
 * size. Hosts notice new files by folder times and may look only now and then, so the tests cover
 * both the times moving on and the delay after which a name counts as settled. The folder lives
 * inside a parent given by the caller and goes away with its object.
 */
#include "app/desktop/tray/tray_icon_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <optional>

namespace yipp {
namespace {

// One frame drawn square at the tray's usual sizes, in one colour.
std::vector<QImage> frame(QColor colour) {
    std::vector<QImage> sizes;
    for (int side : {16, 22, 48}) {
        QImage size(side, side, QImage::Format_ARGB32_Premultiplied);
        size.fill(colour);
        sizes.push_back(size);
    }
    return sizes;
}

class TrayIconFolderTest : public ::testing::Test {
protected:
    QString file(const QString& name, int side) const {
        // Laid out as an icon theme: side 22 gives hicolor/22x22/apps below the folder, the one
        // number filling both places marked %2.
        return QStringLiteral("%1/hicolor/%2x%2/apps/%3.png")
            .arg(folder->path())
            .arg(side)
            .arg(name);
    }

    QTemporaryDir runtime;
    double uptime = 100;
    // Optional so that a test can destroy it early with reset. Declared after the parent folder
    // and the clock it reads, so it goes before both.
    std::optional<TrayIconFolder> folder{std::in_place, runtime.path(), [this] { return uptime; }};
};

// The modification time of a folder, in the whole seconds a GTK host compares.
time_t folderTime(const QString& path) {
    struct stat info {};
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
    // nothing.
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return info.st_mtime;
}

TEST_F(TrayIconFolderTest, NamesAFrameByItsPixelsAndWritesEverySize) {
    ASSERT_TRUE(folder->isValid());
    const std::vector<QImage> black = frame(Qt::black);
    const QString name = folder->nameFor(black);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(name.startsWith("yippyippcpu-tray-")) << name.toStdString();
    for (int side : {16, 22, 48}) {
        const QImage written(file(name, side));
        EXPECT_EQ(written.size(), QSize(side, side)) << side;
    }

    // The same pixels in other images (a redraw in the same ink) keep the name; others differ.
    EXPECT_EQ(folder->nameFor(frame(Qt::black)), name);
    // Asks with the very images used first, where the line above used equal copies; both must lead
    // to one name.
    EXPECT_EQ(folder->nameFor(black), name);
    const QString white = folder->nameFor(frame(Qt::white));
    EXPECT_NE(white, name);
    EXPECT_TRUE(QFile::exists(file(white, 22)));
}

// Frames written within one second still move every folder's time from the frame's up to the
// root, so a host that lists the theme's folders once sees each new file.
TEST_F(TrayIconFolderTest, EveryNewFrameMovesTheFolderTimesOn) {
    const QString root = folder->path();
    const QStringList folders = {root, root + "/hicolor", root + "/hicolor/22x22",
                                 root + "/hicolor/22x22/apps"};
    folder->nameFor(frame(Qt::black));
    std::vector<time_t> before;
    for (const QString& path : folders) before.push_back(folderTime(path));
    // Usually lands in the same second as the black frame. Whole seconds are compared, so a time
    // of 1000 before must be at least 1001 now, which the plain act of writing a file would not
    // ensure.
    folder->nameFor(frame(Qt::blue));
    for (qsizetype i = 0; i < folders.size(); ++i)
        EXPECT_GT(folderTime(folders[i]), before[size_t(i)]) << folders[i].toStdString();

    // A frame shown again writes nothing and leaves the times alone.
    before.clear();
    for (const QString& path : folders) before.push_back(folderTime(path));
    folder->nameFor(frame(Qt::black));
    for (qsizetype i = 0; i < folders.size(); ++i)
        EXPECT_EQ(folderTime(folders[i]), before[size_t(i)]) << folders[i].toStdString();
}

TEST_F(TrayIconFolderTest, AFrameSettlesOnceEveryHostHasHadTimeToListIt) {
    const QString black = folder->nameFor(frame(Qt::black));
    EXPECT_FALSE(folder->isSettled(black));
    // Leaves the black frame a tenth of a second short of the delay.
    uptime += TrayIconFolder::hostRelistDelay - 0.1;
    const QString white = folder->nameFor(frame(Qt::white));
    EXPECT_FALSE(folder->isSettled(black));
    // Black now reaches the full delay while white, written later, is only 0.1 seconds old: each
    // frame has its own age.
    uptime += 0.1;
    EXPECT_TRUE(folder->isSettled(black));
    EXPECT_FALSE(folder->isSettled(white));
    EXPECT_FALSE(folder->isSettled(QStringLiteral("yippyippcpu-tray-unknown")));
}

TEST_F(TrayIconFolderTest, IsPrivateAndGoesWithTheObject) {
    const QString path = folder->path();
    ASSERT_TRUE(path.startsWith(runtime.path() + "/")) << path.toStdString();
    folder->nameFor(frame(Qt::black));
    struct stat info {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type and keeps the permission bits; 0700 lets the owner in and
    // nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    folder.reset();
    EXPECT_FALSE(QDir(path).exists());
}

TEST_F(TrayIconFolderTest, AThemeLoaderFindsEveryFrameAtEverySize) {
    const QString name = folder->nameFor(frame(Qt::red));
    // The theme settings belong to the whole process, so they are kept here and put back before
    // the checks.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    QIcon::setThemeSearchPaths({folder->path()});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = QIcon::fromTheme(name);
    // Read while the search path still points at the folder, ahead of the restore.
    const QList<QSize> sizes = icon.availableSizes();
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);

    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(22, 22)));
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
}

TEST(TrayIconFolder, WithoutAUsableParentNamesNothing) {
    // An empty parent and a missing one both leave an object that can still be called: it has no
    // path and answers every frame with an empty name.
    for (const QString& parent : {QString(), QStringLiteral("/nonexistent/runtime")}) {
        TrayIconFolder folder(parent, [] { return 0.0; });
        EXPECT_FALSE(folder.isValid());
        EXPECT_TRUE(folder.path().isEmpty());
        EXPECT_TRUE(folder.nameFor(frame(Qt::black)).isEmpty());
    }
}

}  // namespace
}  // namespace yipp
