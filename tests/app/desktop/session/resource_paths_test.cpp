/*
 * Checks where sounds are looked for and which file is picked. The search order is built from the
 * program's folder and the XDG data directories, and findSound returns the first candidate that is
 * a real file. The last test uses the running program's own environment and reads the header of
 * the sound it finds.
 */
#include "app/desktop/session/resource_paths.hpp"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

namespace yipp {
namespace {

TEST(ResourcePaths, LooksBesideTheProgramFirstThenInTheDataDirectories) {
    const ResourcePaths paths("/opt/yipp/bin", {"/home/u/.local/share", "/usr/share"});
    EXPECT_EQ(paths.soundCandidates("bark-pixel.wav"),
              (QStringList{"/opt/yipp/share/yippYippCPU/sounds/bark-pixel.wav",
                           "/home/u/.local/share/yippYippCPU/sounds/bark-pixel.wav",
                           "/usr/share/yippYippCPU/sounds/bark-pixel.wav"}));
    // The program's folder /usr/bin leads to /usr/share, which the data directories name as well,
    // so the two candidates collapse into one.
    EXPECT_EQ(ResourcePaths("/usr/bin", {"/usr/share"}).soundCandidates("x.wav"),
              QStringList{"/usr/share/yippYippCPU/sounds/x.wav"})
        << "an install in /usr is asked once";
}

TEST(ResourcePaths, DataDirectoriesFollowTheXdgRules) {
    struct Case {
        const char* name;
        QString dataHome;
        QString dataDirs;
        QStringList expected;
    };
    // Defaults stand in for empty values only. A relative data home such as "rel" is dropped
    // without falling back to /home/u/.local/share, so the last case yields just /a and /b.
    const Case cases[] = {
        {"defaults", "", "", {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
        {"set", "/data", "/a:/b", {"/data", "/a", "/b"}},
        {"relative and empty entries ignored", "rel", "/a::share:/b", {"/a", "/b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xdgDataDirs("/home/u", c.dataHome, c.dataDirs), c.expected);
    }
}

TEST(ResourcePaths, FindsTheFirstReadableFileAndSkipsFolders) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString first = root.filePath("first/yippYippCPU/sounds");
    const QString second = root.filePath("second/yippYippCPU/sounds");
    ASSERT_TRUE(QDir().mkpath(first + "/bark.wav"));  // a folder by that name does not count
    ASSERT_TRUE(QDir().mkpath(second));
    QFile file(second + "/bark.wav");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const ResourcePaths paths("", {root.filePath("first"), root.filePath("second")});
    EXPECT_EQ(paths.findSound("bark.wav"), second + "/bark.wav");
    EXPECT_EQ(paths.findSound("missing.wav"), std::nullopt);
}

// The real build tree: the bark sits where the program looks, and it is a short mono WAV.
TEST(ResourcePaths, FindsTheShippedBarkFromTheRunningProgram) {
    const std::optional<QString> path =
        ResourcePaths::fromEnvironment().findSound("bark-pixel.wav");
    ASSERT_TRUE(path.has_value());
    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain PCM header takes 44 bytes: 12 for RIFF, 24 for the format chunk and 8 for the data
    // chunk's head. The check for "data" at offset 36 also guards the offsets read below.
    const QByteArray header = file.read(44);
    ASSERT_EQ(header.size(), 44);
    EXPECT_EQ(header.mid(0, 4), "RIFF");
    EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(header.mid(36, 4), "data");
    const auto channels = qFromLittleEndian<quint16>(header.constData() + 22);
    const auto byteRate = qFromLittleEndian<quint32>(header.constData() + 28);
    const auto dataBytes = qFromLittleEndian<quint32>(header.constData() + 40);
    EXPECT_EQ(channels, 1);
    ASSERT_GT(byteRate, 0u);
    // Data bytes divided by bytes per second give the length, which must lie between 0.25 and
    // 0.35.
    EXPECT_NEAR(static_cast<double>(dataBytes) / byteRate, 0.3, 0.05) << "seconds";
}

}  // namespace
}  // namespace yipp
