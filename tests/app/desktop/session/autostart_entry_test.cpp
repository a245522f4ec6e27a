/*
 * Checks how launch at login is written, removed and taken over as a desktop entry file. Exec
 * quoting is a pure text check, while the other tests work with a temporary root that goes away
 * with each fixture. An entry is built from a config folder and a program path: set writes or
 * removes its file, isEnabled tells whether it is there, and adoptIfInstalled may rewrite one that
 * already exists. The last test hands a written entry to the desktop's own tools and waits for the
 * named program to run.
 */
#include "app/desktop/session/autostart_entry.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace yipp {
namespace {

// A file that can't be opened reads as an empty string, just like an empty file. The callers
// compare the result with text that isn't empty, so a missing entry still fails the test.
std::string read(const std::filesystem::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

TEST(AutostartEntry, ExecQuotesAndEscapesThePath) {
    struct Case {
        std::string path;
        std::string exec;
    };
    // Two layers apply in turn. For /a\b, quoting turns the one backslash into two, and the file's
    // escapes turn those into four. A newline or tab is touched by the second layer alone, so it
    // ends up with a single backslash. A percent sign is doubled because a lone one starts a field
    // code in Exec.
    const Case cases[] = {
        {"/usr/bin/yippYippCPU", R"("/usr/bin/yippYippCPU")"},
        {"/home/me/my apps/yippYippCPU", R"("/home/me/my apps/yippYippCPU")"},
        // Quoting gives \" \` \$ \\; the file's own escapes then double every backslash.
        {"/a\"b", R"("/a\\"b")"},
        {"/a`b", R"("/a\\`b")"},
        {"/a$HOME", R"("/a\\$HOME")"},
        {"/a\\b", R"("/a\\\\b")"},
        {"/100%/x", R"("/100%%/x")"},
        {"/a\nb\tc", R"("/a\nb\tc")"},
    };
    for (const Case& c : cases) EXPECT_EQ(AutostartEntry::execValue(c.path), c.exec) << c.path;
}

class AutostartEntryFiles : public ::testing::Test {
protected:
    std::filesystem::path config() const { return (root.path() + "/config").toStdString(); }

    // Each test gets a fresh folder, deleted with the fixture, so no entry written here reaches
    // the user's real autostart folder. The config folder below it doesn't exist at first, which
    // lets the tests check that it is created.
    QTemporaryDir root;
};

TEST_F(AutostartEntryFiles, WritesAndRemovesTheDesktopEntry) {
    const AutostartEntry entry(config(), "/opt/my apps/yippYippCPU");
    EXPECT_EQ(entry.filePath(), config() / "autostart" / "yippYippCPU.desktop");
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_EQ(entry.set(false), std::nullopt) << "nothing to remove is no failure";

    ASSERT_EQ(entry.set(true), std::nullopt) << "the folders are made as needed";
    EXPECT_TRUE(entry.isEnabled());
    const std::string contents = read(entry.filePath());
    EXPECT_EQ(contents, entry.contents());
    EXPECT_TRUE(contents.starts_with("[Desktop Entry]\nType=Application\nName=yippYippCPU\n"));
    EXPECT_NE(contents.find("\nExec=\"/opt/my apps/yippYippCPU\"\n"), std::string::npos);
    // TryExec holds the bare path, without the quotes that Exec needs around a path with a space.
    EXPECT_NE(contents.find("\nTryExec=/opt/my apps/yippYippCPU\n"), std::string::npos);
    EXPECT_NE(contents.find("\nIcon=io.github.yippyippcpu.YippYippCPU\n"), std::string::npos)
        << "the icon the package installs";
    ASSERT_EQ(entry.set(true), std::nullopt) << "writing again replaces the entry";

    ASSERT_EQ(entry.set(false), std::nullopt);
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_FALSE(std::filesystem::exists(entry.filePath()));
}

TEST_F(AutostartEntryFiles, AFileInTheWayIsReportedNotHidden) {
    std::filesystem::create_directories(config());
    // A plain file takes the place of the autostart folder. Creating the folder then fails for any
    // user, even root, which a test based on folder permissions couldn't promise.
    QFile blocker(QString::fromStdString((config() / "autostart").string()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const AutostartEntry entry(config(), "/usr/bin/yippYippCPU");

    const std::optional<std::string> error = entry.set(true);
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->starts_with("Couldn't turn on launch at login: creating " +
                                   (config() / "autostart").string() + ": "))
        << *error;
    EXPECT_FALSE(entry.isEnabled());
    EXPECT_EQ(entry.set(false), std::nullopt) << "there is no entry to remove";
}

TEST_F(AutostartEntryFiles, ForCurrentUserFollowsXdgConfigHome) {
    // A null value means the variable was unset, which differs from set but empty. The two are
    // restored differently below, so that later tests in this process find the environment as it
    // was.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config().string()));
    const AutostartEntry entry = AutostartEntry::forCurrentUser();
    if (saved.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", saved);
    }
    EXPECT_EQ(entry.folder(), config() / "autostart");
    EXPECT_EQ(entry.programPath(), QCoreApplication::applicationFilePath().toStdString());
    EXPECT_TRUE(entry.programPath().is_absolute());
}

// Real files: an installed program reached through $PATH, a link into a versioned folder, a
// build tree, and a program whose file an update replaced while it ran.
TEST_F(AutostartEntryFiles, StartsTheProgramByItsStablePath) {
    const std::filesystem::path top = root.path().toStdString();
    // The files are empty and get no execute permission, so the matches expected below rest on
    // names, paths and links alone. A failed ASSERT in here leaves only the lambda, not the whole
    // test.
    const auto makeProgram = [](const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        QFile file(QString::fromStdString(path.string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    const std::filesystem::path installed = top / "usr/bin/yippYippCPU";
    const std::filesystem::path versioned = top / "opt/yippYippCPU-0.1.0/bin/yippYippCPU";
    const std::filesystem::path build = top / "src/build/release/app/yippYippCPU";
    makeProgram(installed);
    makeProgram(versioned);
    makeProgram(build);
    std::filesystem::create_directories(top / "links");
    std::filesystem::create_symlink(versioned, top / "links/yippYippCPU");
    const std::string usrBin = (top / "usr/bin").string();
    const std::string links = (top / "links").string();
    // Would find the link from the test's folder, but a session may start anywhere.
    const std::string relativeLinks = std::filesystem::relative(top / "links").string();

    struct Case {
        const char* name;
        std::filesystem::path running;
        std::string searchPath;
        std::filesystem::path expected;
    };
    // In the link case the search meets usr/bin/yippYippCPU first, but that is a different file
    // from the running one, so it is passed over. The entry in links resolves to the running file
    // and wins, and the link's own path is returned, not the versioned target. Linux adds "
    // (deleted)" to the path of a running program whose file was replaced; the suffix must go even
    // when no file is left at that path.
    const Case cases[] = {
        {"installed, found on the path", installed, "/nowhere:" + usrBin, installed},
        {"reached through a link", versioned, usrBin + ":" + links, top / "links/yippYippCPU"},
        {"a build never names the installed copy", build, usrBin + ":" + links, build},
        {"not on the path", installed, "", installed},
        {"relative and empty entries skipped", versioned, ":" + relativeLinks + "::", versioned},
        {"replaced while running", top / "usr/bin/yippYippCPU (deleted)", usrBin, installed},
        {"replaced, not on the path", top / "src/yippYippCPU (deleted)", "",
         top / "src/yippYippCPU"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AutostartEntry::stableProgramPath(c.running, c.searchPath), c.expected) << c.name;
    }
}

// An installed copy takes over an entry a build tree wrote, never turns launch at login on by
// itself, and a build tree's copy leaves the entry alone.
TEST_F(AutostartEntryFiles, AnInstalledCopyAdoptsAnEntryThatNamesAnotherProgram) {
    // Only the text is taken from this entry; nothing is written to disk until a case asks for it.
    const std::string fromBuild = AutostartEntry(config(), "/src/build/app/yippYippCPU").contents();
    const AutostartEntry installed(config(), "/usr/bin/yippYippCPU", true);
    struct Case {
        const char* name;
        bool installed;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    const Case cases[] = {
        {"installed over a build tree's entry", true, fromBuild, installed.contents()},
        {"installed over its own entry", true, installed.contents(), installed.contents()},
        {"installed, launch at login off", true, std::nullopt, std::nullopt},
        {"a build tree's copy", false, "[Desktop Entry]\nExec=/elsewhere\n",
         "[Desktop Entry]\nExec=/elsewhere\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts without a config folder, or the file left by the case before would
        // decide whether launch at login counts as on.
        std::filesystem::remove_all(config());
        const AutostartEntry entry(config(), "/usr/bin/yippYippCPU", c.installed);
        if (c.before) {
            std::filesystem::create_directories(entry.folder());
            // The file closes at the end of this block, which flushes the text before
            // adoptIfInstalled looks at it.
            QFile file(QString::fromStdString(entry.filePath().string()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray::fromStdString(*c.before));
        }
        EXPECT_EQ(entry.adoptIfInstalled(), std::nullopt);
        // Adopting may change what the entry says but not whether there is one: with no file
        // before, there must be none after.
        EXPECT_EQ(entry.isEnabled(), c.after.has_value());
        if (c.after) {
            EXPECT_EQ(read(entry.filePath()), *c.after);
        }
    }
}

// The desktop's own tools read the entry back: the validator accepts it, and GLib's launcher
// starts exactly the program named, odd characters and all, and skips the entry once the
// program is gone. (GLib looks for the program before
// it turns "%%" into "%", so a percent sign is left out of this path.)
TEST_F(AutostartEntryFiles, DesktopToolsReadTheEntryBack) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    const QString gio = QStandardPaths::findExecutable("gio");
    if (validator.isEmpty() || gio.isEmpty()) GTEST_SKIP() << "desktop-file-utils or gio missing";

    // The folder name holds a space and every character that needs a backslash inside Exec quotes:
    // dollar sign, double quote, backquote and backslash. A slip in either escaping layer would
    // start the wrong path or nothing at all.
    const QString folder = root.path() + "/odd $name \"with\" `quotes` \\ and spaces";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/start me";
    const QString marker = root.path() + "/started";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Written aside and renamed, so the marker appears complete.
    script.write(("#!/bin/sh\nprintf '%s\\n' \"$0\" > '" + marker + ".new' && mv '" + marker +
                  ".new' '" + marker + "'\n")
                     .toUtf8());
    // Closing flushes the script and ends the write access. Linux refuses to execute a file that
    // is still open for writing.
    script.close();
    // The owner needs the execute bit for the launch and for TryExec, which skips programs that
    // can't be run, and the read bit because the shell reads the script.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const AutostartEntry entry(config(), program.toStdString());
    ASSERT_EQ(entry.set(true), std::nullopt);
    const QString file = QString::fromStdString(entry.filePath().string());

    QProcess validate;
    validate.start(validator, {file});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();

    QProcess launch;
    launch.start(gio, {"launch", file});
    ASSERT_TRUE(launch.waitForFinished(30000));
    ASSERT_EQ(launch.exitCode(), 0) << launch.readAllStandardError().toStdString();
    // gio returns once the program is spawned; the script may not have run yet.
    QFile started(marker);
    // Waits at most 500 times 10 ms, about 5 seconds. If the marker never appears, the open below
    // fails the test.
    for (int tries = 0; tries < 500 && !started.exists(); ++tries) QThread::msleep(10);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // The script printed its own $0, the path it was started by, so equality shows that the path
    // survived quoting, escaping and GLib's parsing. Trimming drops the newline that printf added.
    EXPECT_EQ(QString::fromUtf8(started.readAll()).trimmed(), program);

    // With the program gone, as after removing the package, the entry starts nothing.
    ASSERT_TRUE(QFile::remove(program));
    launch.start(gio, {"launch", file});
    ASSERT_TRUE(launch.waitForFinished(30000));
    EXPECT_NE(launch.exitCode(), 0) << "TryExec names the missing program";
}

}  // namespace
}  // namespace yipp
