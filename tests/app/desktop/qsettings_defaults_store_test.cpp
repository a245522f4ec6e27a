/*
 * Tests the settings file as QSettingsDefaultsStore reads and writes it, mostly through the
 * SettingsStore on top. Each test has a folder of its own and often writes the file by hand to
 * play an old, damaged or hostile one. Results are checked with a second store on the same path or
 * by reading the raw bytes, so a value held only in memory does not count as saved.
 */
#include "app/desktop/qsettings_defaults_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/settings/settings_store.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/recording_log_sink.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

// Reads the bytes as they are. A file that cannot be opened gives an empty string.
std::string contents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Gives each test a fresh folder, a path in it where no file exists yet, and a log sink to hand to
// the stores whose errors matter.
class QSettingsStoreTest : public ::testing::Test {
protected:
    testing::FixtureTree folder;
    QString path = QString::fromStdString(folder.path() + "/yippYippCPU.conf");
    std::shared_ptr<testing::RecordingLogSink> log = std::make_shared<testing::RecordingLogSink>();

    // A settings file with every key, as a run of the app leaves it.
    void writeFullFile() {
        // The store lives only inside this function, so whoever opens the path afterwards starts
        // from the file.
        SettingsStore settings(std::make_shared<QSettingsDefaultsStore>(path), Date{});
        settings.setRowsShown(7);
        settings.setSoundMuted(true);
        settings.setPausedUntil(Date{-60});  // a pause that has since ended
        settings.snooze(EntityKey::app("a"), Date{1e9});
        settings.alwaysIgnore(EntityKey::process("/usr/bin/b"));
    }
    // Picks out the error lines only, so that messages of other levels do not upset the counts in
    // the tests.
    std::vector<std::string> errors() const {
        std::vector<std::string> messages;
        for (const auto& line : log->lines) {
            if (line.level == LogLevel::error) messages.push_back(line.message);
        }
        return messages;
    }
};

TEST_F(QSettingsStoreTest, LoadingWritesNothing) {
    writeFullFile();
    const std::string before = contents(path.toStdString());
    // An old time stamp shows any rewrite, even one with the same text.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    fs::last_write_time(path.toStdString(), old);

    const SettingsStore settings(std::make_shared<QSettingsDefaultsStore>(path), Date{});
    EXPECT_EQ(settings.rowsShown(), 7);
    // The pause ended 60 seconds before the time given to the store, yet it is still reported:
    // loading does not tidy it away, as that would need a write.
    EXPECT_TRUE(settings.pausedUntil().has_value());
    EXPECT_EQ(contents(path.toStdString()), before);
    EXPECT_EQ(fs::last_write_time(path.toStdString()), old);
}

TEST_F(QSettingsStoreTest, AWriteThatCannotReachTheFileIsUndoneAndLoggedOnce) {
    // A plain file where the folder should be: no one, not even root, can write there.
    testing::FixtureTree other;
    other.write("blocker", "not a folder");
    const QString blocked = QString::fromStdString(other.path() + "/blocker/yippYippCPU.conf");
    auto defaults = std::make_shared<QSettingsDefaultsStore>(blocked, log);
    SettingsStore settings(defaults, Date{});

    settings.setSoundMuted(true);
    // A second failing change, so that the single log line below stands for two failures.
    settings.setRowsShown(8);
    // The change is taken back in memory too, so the settings never show a value that the file
    // does not hold.
    EXPECT_FALSE(settings.soundMuted());
    EXPECT_EQ(settings.rowsShown(), SettingsStore::defaultRowsShown);
    EXPECT_TRUE(settings.saveFailed());
    EXPECT_EQ(defaults->boolean("soundMuted"), std::nullopt) << "the store holds what it held";
    ASSERT_EQ(errors().size(), 1u) << "logged once";
    EXPECT_TRUE(errors()[0].starts_with("saving settings failed: ")) << errors()[0];

    // Once the folder can be made, the next change is saved and the failure clears.
    fs::remove(other.root() / "blocker");
    // With the blocking file gone, the save has to create a folder of the same name first.
    settings.setSoundMuted(true);
    EXPECT_TRUE(settings.soundMuted());
    EXPECT_FALSE(settings.saveFailed());
    EXPECT_EQ(QSettingsDefaultsStore(blocked).boolean("soundMuted"), true);
    // The rowsShown of 8 that failed earlier must not slip into the file along with this later
    // save.
    EXPECT_EQ(QSettingsDefaultsStore(blocked).integer("rowsShown"), std::nullopt)
        << "the undone write stays undone";
}

TEST_F(QSettingsStoreTest, AWriteNeverFollowsALinkOutOfItsFolder) {
    testing::FixtureTree outside;
    outside.write("precious.txt", "[General]\nskinID=pixel\n");
    const std::string target = outside.path() + "/precious.txt";
    // The settings path itself is the link, and its target lies in a different folder.
    fs::create_symlink(target, path.toStdString());

    SettingsStore settings(std::make_shared<QSettingsDefaultsStore>(path, log), Date{});
    EXPECT_EQ(settings.skinID(), "pixel") << "reading through the link is harmless";
    settings.setSoundMuted(true);
    EXPECT_FALSE(settings.soundMuted());
    EXPECT_TRUE(settings.saveFailed());
    EXPECT_EQ(contents(target), "[General]\nskinID=pixel\n");
    // The link is still a link: the refused write neither changed its target nor put a plain file
    // in its place.
    EXPECT_TRUE(fs::is_symlink(path.toStdString()));
    EXPECT_EQ(errors().size(), 1u);

    // A link that stays inside the folder is the user's own arrangement, and works.
    folder.write("real.conf", "[General]\nskinID=pixel\n");
    fs::remove(path.toStdString());
    // A relative target is resolved from the link's own folder, so this one stays inside it.
    fs::create_symlink("real.conf", path.toStdString());
    SettingsStore inside(std::make_shared<QSettingsDefaultsStore>(path), Date{});
    inside.setSoundMuted(true);
    EXPECT_TRUE(inside.soundMuted());
    EXPECT_EQ(QSettingsDefaultsStore(path).boolean("soundMuted"), true);
}

TEST_F(QSettingsStoreTest, AFileFarTooLargeIsSetAsideUnread) {
    std::string garbage = "[General]\nskinID=pixel\n";
    // Stops at the first size above the limit. The current size makes each key different: the text
    // starts with 23 bytes, so the first key is junk23, and with those 9 bytes added the next is
    // junk32.
    while (garbage.size() <= QSettingsDefaultsStore::maxFileBytes) {
        garbage += "junk" + std::to_string(garbage.size()) + "=x\n";
    }
    std::ofstream(path.toStdString()) << garbage;

    SettingsStore settings(std::make_shared<QSettingsDefaultsStore>(path, log), Date{});
    // The skinID line at the top is valid, so pixel would appear here if the file had been read
    // even in part.
    EXPECT_EQ(settings.skinID(), SettingsStore::defaultSkinID) << "not parsed";
    EXPECT_FALSE(fs::exists(path.toStdString()));
    const std::string aside = QSettingsDefaultsStore::damagedPath(path).toStdString();
    EXPECT_EQ(fs::file_size(aside), garbage.size()) << "kept beside it, whole";
    EXPECT_EQ(errors().size(), 1u);

    settings.setSoundMuted(true);
    EXPECT_TRUE(settings.soundMuted());
    EXPECT_LT(fs::file_size(path.toStdString()), 1024u) << "a fresh, small file";
}

TEST_F(QSettingsStoreTest, ANewReaderGetsEveryTypeBack) {
    {
        // The inner scope ends the writer before the reader opens the file, so everything below
        // has been through the disk.
        QSettingsDefaultsStore writer(path);
        writer.setInteger("rowsShown", 7);
        writer.setNumber("pollInterval", 2.5);
        // The comma is there on purpose: in this file format a bare one separates list items, so
        // the text must come back in one piece.
        writer.setText("skinID", "pixel, pup");
        writer.setBoolean("soundMuted", true);
        writer.setData("limitsSetting", R"({"preset":{"_0":2}})");
        writer.setText("gone", "x");
        writer.remove("gone");
    }
    const QSettingsDefaultsStore reader(path);
    EXPECT_EQ(reader.integer("rowsShown"), 7);
    // A whole number can be read as either kind, but 2.5 is not cut down to an integer.
    EXPECT_EQ(reader.number("rowsShown"), 7.0);
    EXPECT_EQ(reader.number("pollInterval"), 2.5);
    EXPECT_EQ(reader.integer("pollInterval"), std::nullopt);
    EXPECT_EQ(reader.text("skinID"), "pixel, pup");
    EXPECT_EQ(reader.boolean("soundMuted"), true);
    EXPECT_EQ(reader.data("limitsSetting"), R"({"preset":{"_0":2}})");
    EXPECT_EQ(reader.text("limitsSetting"), std::nullopt) << "bytes are not text";
    EXPECT_EQ(reader.data("skinID"), std::nullopt) << "text is not bytes";
    EXPECT_EQ(reader.text("gone"), std::nullopt);
}

TEST_F(QSettingsStoreTest, GarbageReadsAsAbsentAndTheStoreFallsBackToDefaults) {
    // Each bad value fails in its own way. The first three are words where a number or a boolean
    // belongs, limitsSetting is text instead of bytes, and the last two are bytes that do not
    // decode. Only skinID is good, and it must survive its neighbours.
    std::ofstream(path.toStdString())
        << "[General]\nrowsShown=lots\npollInterval=fast\nsoundMuted=maybe\n"
           "skinID=pixel\nlimitsSetting=not bytes\nsnoozes=@ByteArray([1,2,3])\n"
           "pausedUntil=@ByteArray(soon)\n";
    auto defaults = std::make_shared<QSettingsDefaultsStore>(path);
    EXPECT_EQ(defaults->integer("rowsShown"), std::nullopt);
    EXPECT_EQ(defaults->number("pollInterval"), std::nullopt);
    EXPECT_EQ(defaults->boolean("soundMuted"), std::nullopt);

    const SettingsStore settings(defaults, Date{});
    EXPECT_EQ(settings.rowsShown(), SettingsStore::defaultRowsShown);
    EXPECT_EQ(settings.pollInterval(), SettingsStore::defaultPollInterval);
    EXPECT_FALSE(settings.soundMuted());
    EXPECT_EQ(settings.skinID(), "pixel");
    EXPECT_EQ(settings.limitsSetting(), LimitsSetting());
    EXPECT_TRUE(settings.snoozes().empty());
    EXPECT_FALSE(settings.pausedUntil());
}

TEST_F(QSettingsStoreTest, AFileThatCannotBeParsedIsSetAsideAndTheFirstSaveSucceeds) {
    // Has an unclosed section header and bytes that are no valid UTF-8, so the file as a whole is
    // refused, not just single values.
    const std::string garbage = "[General\n\x01\xff\xfe=\n[[[]\n=\x80\n";
    std::ofstream(path.toStdString(), std::ios::binary) << garbage;

    SettingsStore settings(std::make_shared<QSettingsDefaultsStore>(path, log), Date{});
    settings.setSoundMuted(true);
    EXPECT_TRUE(settings.soundMuted());
    EXPECT_FALSE(settings.saveFailed());
    EXPECT_EQ(QSettingsDefaultsStore(path).boolean("soundMuted"), true);
    // The damaged file was moved aside before the save, byte for byte, so the new file did not
    // overwrite it.
    EXPECT_EQ(contents(QSettingsDefaultsStore::damagedPath(path).toStdString()), garbage);
    EXPECT_EQ(errors().size(), 1u) << "the setting aside, and no failed save";
}

TEST_F(QSettingsStoreTest, HandWrittenNumbersAreConvertedExplicitly) {
    std::ofstream(path.toStdString())
        << "[General]\nrowsShown=4.0\npollInterval=10\nbig=1e300\nhalf=3.5\n";
    const QSettingsDefaultsStore store(path);
    // 4.0 has no fraction and so counts as the integer 4, while 3.5 below reads as absent instead
    // of being rounded.
    EXPECT_EQ(store.integer("rowsShown"), 4);
    EXPECT_EQ(store.number("pollInterval"), 10.0);
    EXPECT_EQ(store.integer("big"), std::nullopt) << "does not fit";
    EXPECT_EQ(store.integer("half"), std::nullopt);
}

TEST_F(QSettingsStoreTest, AHandWrittenCustomLimitLoads) {
    // Two layers of escaping: C++ turns each \\\" into \", and the settings format turns that into
    // a plain quote. The outer quotes keep the commas of the JSON from splitting the value into a
    // list.
    std::ofstream(path.toStdString())
        << "[General]\nlimitsSetting=\"@ByteArray({\\\"custom\\\":{\\\"_0\\\":{\\\"cpu\\\":{"
           "\\\"threshold\\\":50,"
           "\\\"window\\\":10},\\\"memory\\\":{\\\"threshold\\\":0.15,\\\"window\\\":300},"
           "\\\"runawayWindow\\\":10}}})\"\n";
    const SettingsStore settings(std::make_shared<QSettingsDefaultsStore>(path), Date{});
    ASSERT_TRUE(settings.limitsSetting().customLimits());
    // The threshold of 50 and the window of 10 come straight from the cpu part of the JSON.
    EXPECT_EQ(settings.limits().cpu, (Limit{50, 10}));
    EXPECT_EQ(settings.limits().runawayWindow, 10.0);
}

}  // namespace
}  // namespace yipp
