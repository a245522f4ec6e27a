/*
 * Exercises the record of paused apps in temporary folders: saving and loading, decoding text that
 * may be damaged, and recovering when the journal is unusable. A save returns nullopt on success
 * and leaves a second copy, which is used when the journal itself is missing or cannot be parsed;
 * the bad file is renamed, not deleted. Units are checked against the user's id, so another user's
 * or the system's are refused.
 */
#include "core/pausing/pause_journal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/core/platform/linux/fixture_tree.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t me = 1000;
const std::string appSlice = "/user.slice/user-1000.slice/user@1000.service/app.slice/";

PauseEntry entry() {
    return PauseEntry{EntityKey::app("firefox"),
                      {{PauseMethod::unifiedFreeze, appSlice + "app-gnome-firefox-7.scope"},
                       {PauseMethod::userManager, appSlice + "app-firefox.slice/app-x@1.service"}},
                      {ProcessIdentity{4000, 17, 1700}, ProcessIdentity{4001, 18, 1800}}};
}

TEST(PauseJournal, WhatIsSavedLoadsBackAndAnEmptyListRemovesTheFile) {
    testing::FixtureTree folder;
    const PauseJournal journal(folder.root(), me);
    ASSERT_EQ(journal.save({entry()}), std::nullopt);
    EXPECT_EQ(journal.load(), std::vector<PauseEntry>{entry()});
    // An empty list must also stop the good copy from being used, or the next load would bring
    // back an app that is no longer paused.
    ASSERT_EQ(journal.save({}), std::nullopt);
    EXPECT_FALSE(fs::exists(journal.url()));
    EXPECT_TRUE(journal.load().empty());
}

TEST(PauseJournal, AFolderThatCannotBeMadeIsReported) {
    testing::FixtureTree folder;
    folder.write("yippYippCPU", "a file where the folder should be");
    EXPECT_NE(PauseJournal(folder.root(), me).save({entry()}), std::nullopt);
}

// A path passes when it lies below this user's app.slice and ends in a .scope or .service, with
// slices allowed between. A .. step is refused, since the prefix would match while the path leads
// elsewhere, as with ../session.slice. A bare slice and a child of a scope are refused too. The
// backslash must be allowed because systemd writes a dash inside a name as \x2d.
TEST(PauseJournal, AcceptsOnlyThisUsersAppUnits) {
    const std::vector<std::pair<std::string, bool>> cases{
        {appSlice + "app-gnome-firefox-7.scope", true},
        {appSlice + "app-org.kde.dolphin@a1b2.service", true},
        {appSlice + "app-firefox.slice/app-gnome-firefox-7.scope", true},
        {appSlice + "app-gnome-firefox\\x2desr-7.scope", true},
        {appSlice + "../session.slice/pipewire.service", false},
        {appSlice + "app.slice/../../../../system.slice/sshd.service", false},
        {appSlice + "..scope", false},
        {appSlice, false},
        {appSlice + "app-x.slice", false},
        {appSlice + "app-x.scope/child", false},
        {appSlice + "app x.scope", false},
        {"/user.slice/user-1001.slice/user@1001.service/app.slice/app-x.scope", false},
        {"/user.slice/user-1000.slice/user@1000.service/session.slice/pipewire.service", false},
        {"/system.slice/sshd.service", false},
        {"", false},
    };
    for (const auto& [cgroup, accepted] : cases) {
        EXPECT_EQ(isUserAppUnit(cgroup, me), accepted) << cgroup;
    }
}

// An entry with one bad part is dropped whole, and its neighbours stay: good, 17, good gives 2. A
// stopped process with pid 1, -1 or 300.5, or with startTicks 0, is refused; -1 given to kill
// would reach every process the user may signal. The row with pid 300 and startTicks 7 passes,
// which shows that the values, not the shape, sink the others.
TEST(PauseJournal, DamagedOrHostileFormsAreLeftOut) {
    const std::string good =
        R"({"key":{"app":{"bundleID":"firefox"}},"units":[{"method":"unifiedFreeze","cgroup":")" +
        appSlice + R"(app-gnome-firefox-7.scope"}],"stopped":[]})";
    const std::string goodKey = R"({"app":{"bundleID":"firefox"}})";
    const std::vector<std::pair<std::string, std::size_t>> cases{
        {R"({"paused":[)" + good + "]}", 1},
        {"", 0},
        {"{", 0},
        {"[]", 0},
        {R"({"paused":{}})", 0},
        {R"({"paused":[)" + good + ",17," + good + "]}", 2},
        // Each of these names something that is not the user's frozen app.
        {R"({"paused":[{"key":)" + goodKey +
             R"(,"units":[{"method":"unifiedFreeze","cgroup":"/system.slice/sshd.service"}],"stopped":[]}]})",
         0},
        {R"({"paused":[{"key":)" + goodKey + R"(,"units":[{"method":"thawAll","cgroup":")" +
             appSlice + R"(app-x.scope"}],"stopped":[]}]})",
         0},
        {R"({"paused":[{"key":)" + goodKey +
             R"(,"units":[],"stopped":[{"pid":1,"startTicks":5,"startMicros":0}]}]})",
         0},
        {R"({"paused":[{"key":)" + goodKey +
             R"(,"units":[],"stopped":[{"pid":-1,"startTicks":5,"startMicros":0}]}]})",
         0},
        {R"({"paused":[{"key":)" + goodKey +
             R"(,"units":[],"stopped":[{"pid":300,"startTicks":0,"startMicros":0}]}]})",
         0},
        {R"({"paused":[{"key":)" + goodKey +
             R"(,"units":[],"stopped":[{"pid":300.5,"startTicks":7,"startMicros":0}]}]})",
         0},
        {R"({"paused":[{"key":)" + goodKey +
             R"(,"units":[],"stopped":[{"pid":300,"startTicks":7,"startMicros":0}]}]})",
         1},
        {R"({"paused":[{"units":[],"stopped":[]}]})", 0},
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(PauseJournal::decode(text, me).size(), count) << text;
    }
}

TEST(PauseJournal, AFileFarTooLargeIsNotRead) {
    testing::FixtureTree folder;
    const PauseJournal journal(folder.root(), me);
    ASSERT_EQ(journal.save({entry()}), std::nullopt);
    // Without this the copy would supply the entry and hide whether the large file was refused.
    fs::remove(journal.previousURL());
    // Spaces after JSON are legal, so the text would still parse and its size alone makes it
    // unacceptable: the saved text plus maxFileBytes is over the limit.
    std::ofstream(journal.url(), std::ios::app) << std::string(PauseJournal::maxFileBytes, ' ');
    EXPECT_TRUE(journal.load().empty());
    EXPECT_GT(fs::file_size(journal.url().string() + ".damaged"), PauseJournal::maxFileBytes);
}

TEST(PauseJournal, ADamagedOrMissingJournalFallsBackToItsGoodCopyAndIsSetAside) {
    const struct {
        const char* name;
        std::optional<std::string> journal;  // none: removed
    } cases[] = {{"garbage", "\x01garbage{"}, {"not a journal", R"({"paused":7})"}, {"gone", {}}};
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        // A new folder per case, so a .damaged file from the case before cannot satisfy the check
        // below.
        testing::FixtureTree folder;
        const PauseJournal journal(folder.root(), me);
        ASSERT_EQ(journal.save({entry()}), std::nullopt);
        if (damage) {
            std::ofstream(journal.url(), std::ios::binary) << *damage;
        } else {
            fs::remove(journal.url());
        }

        const JournalRecovery recovery = journal.recover();
        EXPECT_EQ(recovery.entries, std::vector<PauseEntry>{entry()});
        const std::string aside = journal.url().string() + ".damaged";
        EXPECT_EQ(fs::exists(aside), damage.has_value());
        EXPECT_EQ(recovery.notes.size(), damage ? 2u : 1u) << "set aside, and the copy used";
    }
}

TEST(PauseJournal, SettingAsideNeverReplacesAnEarlierDamagedFile) {
    testing::FixtureTree folder;
    const PauseJournal journal(folder.root(), me);
    fs::create_directories(journal.url().parent_path());
    // No save has run, so there is no copy to fall back on. Each recovery moves the journal away,
    // which frees its path for the next round; the second move finds .damaged taken and uses
    // .damaged-2.
    for (const char* garbage : {"first", "second"}) {
        std::ofstream(journal.url().string()) << garbage;
        EXPECT_TRUE(journal.recover().entries.empty());
    }
    std::ifstream first(journal.url().string() + ".damaged");
    std::ifstream second(journal.url().string() + ".damaged-2");
    std::string text;
    EXPECT_TRUE(first >> text && text == "first");
    EXPECT_TRUE(second >> text && text == "second");
}

TEST(PauseJournal, AnEmptyListInAReadOnlyFolderWithNoJournalIsNoFailure) {
    testing::FixtureTree folder;
    fs::create_directories(folder.root() / "yippYippCPU");
    const PauseJournal journal(folder.root(), me);
    // A folder that is a file's child cannot be written even by root; neither file exists.
    const PauseJournal unreachable(folder.root() / "yippYippCPU" / "plain", me);
    std::ofstream((folder.root() / "yippYippCPU" / "plain").string()) << "a file";
    EXPECT_EQ(unreachable.save({}), std::nullopt);
    EXPECT_EQ(journal.save({}), std::nullopt);
}

TEST(PauseJournal, TheStateFolderFollowsXdg) {
    // Copied into a string because setenv may invalidate what getenv returned; it is put back at
    // the end, as the environment is shared by the whole test process.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/someone", 1);
    ::setenv("XDG_STATE_HOME", "/tmp/state-here", 1);
    EXPECT_EQ(PauseJournal::defaultStateFolder(), fs::path("/tmp/state-here"));
    ::setenv("XDG_STATE_HOME", "relative/not/counted", 1);
    // The XDG rules accept absolute paths only, so a relative one falls back to .local/state under
    // HOME.
    EXPECT_EQ(PauseJournal::defaultStateFolder(), fs::path("/home/someone/.local/state"));
    ::unsetenv("XDG_STATE_HOME");
    ::setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace yipp
