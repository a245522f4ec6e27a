/*
 * Exercises saving learned usage to a JSON file and loading it back, including what happens when
 * the disk, the folder or the file itself is in a bad state. Saving reports failure as a text that
 * names the stage, and the tests check that the earlier file survives and no temporary is left
 * behind. Loading gives empty knowledge when the file cannot be used, and it also tidies the
 * folder: it removes leftover temporaries and moves an oversized file aside. Each test works in
 * its own temporary data folder. The last test covers how that data folder is chosen from the
 * environment.
 */
#include "core/judgement/usual_usage_store.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/common/decoding_error.hpp"
#include "tests/fakes/entity_builders.hpp"

namespace yipp {
namespace {

namespace fs = std::filesystem;
using testing::app;

const EntityKey editor = EntityKey::app("com.example.Editor");
const EntityKey tool = EntityKey::process("/usr/bin/tool");

// Sample knowledge with values that a careless format would lose: fractions in the observed time
// and date, zeros, and a date before the reference point.
UsualUsage learned() {
    return UsualUsage(UsualUsage::Stats{
        {UsualUsage::Slot{editor, Resource::cpu}, UsualUsage::Stat{100, 400, 7200, Date{7e8}}},
        {UsualUsage::Slot{editor, Resource::memory},
         UsualUsage::Stat{3.5e9, 1.25e16, 86400.5, Date{7.1e8 + 0.25}}},
        {UsualUsage::Slot{tool, Resource::cpu}, UsualUsage::Stat{0, 0, 5, Date{-3}}},
    });
}

std::string contents(const fs::path& path) {
    // Binary mode returns the bytes unchanged, so files can be compared exactly.
    std::ifstream file(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces the whole file, and the temporary stream closes it before the function returns. The
// parent folder must already exist; an ofstream does not create it and would fail silently here.
void put(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

class UsualUsageStoreTest : public ::testing::Test {
protected:
    fs::path dataFolder;
    // Not created by SetUp, so the first save has to create it. Tests that place files by hand
    // before saving make it themselves.
    fs::path folder;

    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, which is why the pattern is a mutable
        // string and afterwards holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "usual-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dataFolder = pattern;
        folder = dataFolder / "yippYippCPU";
    }
    void TearDown() override { fs::remove_all(dataFolder); }

    // Builds a new store for each call, so what load returns has to come from the disk and not
    // from a store that remembers its last save.
    UsualUsageStore store() const { return UsualUsageStore(dataFolder); }
    // Lists hidden files too, so a forgotten temporary shows up. The order is unspecified, and a
    // missing folder makes the iterator throw.
    std::vector<fs::path> folderEntries() const {
        return {fs::directory_iterator(folder), fs::directory_iterator()};
    }
};

TEST_F(UsualUsageStoreTest, SaveCreatesTheFolderAndLoadReadsItBack) {
    EXPECT_EQ(store().url(), dataFolder / "yippYippCPU" / "usual.json");
    EXPECT_EQ(store().save(learned()), std::nullopt);
    EXPECT_EQ(store().load(), learned());
    EXPECT_EQ(folderEntries(), std::vector<fs::path>{store().url()}) << "no temporary file left";

    EXPECT_EQ(store().save(UsualUsage()), std::nullopt) << "an existing folder is fine";
    EXPECT_EQ(contents(store().url()), R"({"stats":[]})");
}

TEST_F(UsualUsageStoreTest, FileFormatIsAFlatArrayOfSlotsAndStats) {
    // Slots and stats alternate in one array, so element 0 is a slot and element 1 its stat. An
    // app is identified by its bundle ID, a process by its path.
    const UsualUsage one(UsualUsage::Stats{{UsualUsage::Slot{editor, Resource::cpu},
                                            UsualUsage::Stat{100, 400, 7200, Date{7e8 + 0.5}}}});
    EXPECT_EQ(UsualUsageStore::encode(one),
              R"({"stats":[{"key":{"app":{"bundleID":"com.example.Editor"}},"resource":"cpu"},)"
              R"({"lastSeen":700000000.5,"mean":100.0,"observed":7200.0,"variance":400.0}]})");

    // Written by hand with another member order and with integers, since neither may matter to the
    // reader.
    const std::string written =
        R"({"stats":[{"resource":"memory","key":{"process":{"path":"/usr/bin/tool"}}},)"
        R"({"mean":2048,"variance":0,"observed":9000,"lastSeen":-86400}]})";
    const UsualUsage read = UsualUsageStore::decode(written);
    ASSERT_EQ(read.stats().size(), 1u);
    // Dates are stored as seconds from 2001-01-01 UTC, which is 978307200 in Unix time. So -86400
    // is one day earlier, 978220800.
    EXPECT_EQ(read.stats().at(UsualUsage::Slot{tool, Resource::memory}),
              (UsualUsage::Stat{2048, 0, 9000, Date::fromUnix(978307200.0 - 86400)}));

    const UsualUsage disk(UsualUsage::Stats{
        {UsualUsage::Slot{tool, Resource::disk}, UsualUsage::Stat{5e6, 0, 60, Date{7e8}}}});
    EXPECT_EQ(UsualUsageStore::decode(UsualUsageStore::encode(disk)), disk);
    EXPECT_NE(UsualUsageStore::encode(disk).find(R"("resource":"disk")"), std::string::npos);
}

TEST_F(UsualUsageStoreTest, UnreadableFilesLoadAsEmptyKnowledge) {
    EXPECT_TRUE(store().load().stats().empty()) << "missing file";
    fs::create_directories(folder);
    // Some of these are not JSON, the others have the wrong shape: a slot without its stat, an
    // unknown resource, a missing member, text in place of a number. One bad entry makes the whole
    // load come back empty.
    const char* damaged[] = {
        "",
        "{not json",
        R"({})",
        R"({"stats":{}})",
        R"({"stats":[{"key":{"app":{"bundleID":"a"}},"resource":"cpu"}]})",
        R"({"stats":[{"key":{"app":{"bundleID":"a"}},"resource":"gpu"},)"
        R"({"mean":1,"variance":0,"observed":1,"lastSeen":0}]})",
        R"({"stats":[{"key":{"app":{}},"resource":"cpu"},)"
        R"({"mean":1,"variance":0,"observed":1,"lastSeen":0}]})",
        R"({"stats":[{"key":{"app":{"bundleID":"a"}},"resource":"cpu"},)"
        R"({"mean":1,"variance":0,"observed":1}]})",
        R"({"stats":[{"key":{"app":{"bundleID":"a"}},"resource":"cpu"},)"
        R"({"mean":"1","variance":0,"observed":1,"lastSeen":0}]})",
        R"([1,2])",
    };
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        put(store().url(), text);
        EXPECT_TRUE(store().load().stats().empty());
    }
    put(store().url(), R"({"stats":[]})");
    EXPECT_TRUE(store().load().stats().empty());
}

TEST_F(UsualUsageStoreTest, DecoderReportsFailuresAsDecodingErrors) {
    const auto kindOf = [](const char* text) {
        try {
            (void)nlohmann::json::parse(text).get<UsualUsage>();
        } catch (const DecodingError& error) {
            return error.kind();
        }
        // The sentinel differs from each kind expected below, so input that decodes by mistake
        // fails the comparison.
        return DecodingError::Kind::valueNotFound;  // decoded: not expected in these cases
    };
    EXPECT_EQ(kindOf(R"({})"), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(kindOf(R"({"stats":"x"})"), DecodingError::Kind::typeMismatch);
    EXPECT_EQ(kindOf(R"({"stats":[1]})"), DecodingError::Kind::dataCorrupted);
}

TEST_F(UsualUsageStoreTest, EntriesJSONCannotHoldAreLeftOutOfTheFile) {
    UsualUsage::Stats stats = learned().stats();
    // The byte 0xff can never occur in UTF-8, and nlohmann::json refuses by default to write such
    // a string.
    stats[UsualUsage::Slot{EntityKey::process("/opt/bad\xff"
                                              "name"),
                           Resource::cpu}] = UsualUsage::Stat{1, 0, 5, Date{}};
    // JSON has no infinity, and nlohmann::json would write null in its place. The entry has to be
    // dropped before writing, so that it cannot spoil the good ones when the file is read.
    stats[UsualUsage::Slot{EntityKey::app("com.example.Inf"), Resource::memory}] =
        UsualUsage::Stat{INFINITY, 0, 5, Date{}};
    EXPECT_EQ(store().save(UsualUsage(stats)), std::nullopt);
    EXPECT_EQ(store().load(), learned());
}

TEST_F(UsualUsageStoreTest, FullDiskKeepsThePreviousFileWhole) {
    ASSERT_EQ(store().save(UsualUsage()), std::nullopt);
    const std::string previous = contents(store().url());

    // A file-size limit makes the write fail part way, as a full disk would; root is bound too.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Exceeding the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
    // the write fails with an error that save can report.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    // Lies between the two sizes: the previous file has 12 bytes and fits, the learned data is far
    // longer. Only the soft limit is lowered, so raising it again needs no privilege.
    tight.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The result is only stored here and checked after the limit and the handler are restored. An
    // ASSERT returns at once, and a failing one before that point would leave the limit in force
    // for later tests in this process.
    const std::optional<std::string> error = store().save(learned());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("writing"), std::string::npos) << *error;
    EXPECT_EQ(contents(store().url()), previous);
    EXPECT_EQ(folderEntries(), std::vector<fs::path>{store().url()}) << "temporary file removed";
}

TEST_F(UsualUsageStoreTest, FailedReplaceLeavesTheTargetAndNoTemporaryFile) {
    // A non-empty folder where the file should be: the rename fails, even for root.
    fs::create_directories(store().url() / "keep");
    const std::optional<std::string> error = store().save(learned());
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("replacing"), std::string::npos) << *error;
    EXPECT_TRUE(fs::is_directory(store().url() / "keep"));
    EXPECT_EQ(folderEntries(), std::vector<fs::path>{store().url()});
    // A directory in place of the file is one more thing that loads as empty knowledge.
    EXPECT_TRUE(store().load().stats().empty());
}

TEST_F(UsualUsageStoreTest, FolderThatCannotBeCreatedIsReported) {
    put(dataFolder / "blocker", "a file, not a folder");
    // A regular file used as the data folder cannot contain a subfolder, so creation fails
    // whatever the user's rights.
    const UsualUsageStore blocked(dataFolder / "blocker");
    const std::optional<std::string> error = blocked.save(learned());
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("creating"), std::string::npos) << *error;
}

TEST_F(UsualUsageStoreTest, TemporariesOfASaveCutShortAreRemovedAtLoad) {
    ASSERT_EQ(store().save(learned()), std::nullopt);
    // What a kill during a save leaves behind, and neighbours that are not ours to remove.
    put(folder / ".usual.json.a1B2c3", std::string(4096, 'x'));
    // Size does not matter: an empty leftover goes just like the 4096-byte one. What counts is a
    // regular file named ".usual.json." plus six characters.
    put(folder / ".usual.json.Zz9Yy8", "");
    // Seven characters after the prefix, so the name does not match.
    put(folder / ".usual.json.toolong", "kept");
    put(folder / ".other.json.a1B2c3", "kept");
    // This name and the link's below do have six characters, but neither entry is a regular file,
    // so both stay.
    fs::create_directory(folder / ".usual.json.dir123");
    fs::create_symlink(dataFolder / "elsewhere", folder / ".usual.json.link12");
    put(dataFolder / "elsewhere", "kept");

    EXPECT_EQ(store().load(), learned());
    std::vector<fs::path> left = folderEntries();
    // Directory order is unspecified. Sorted by name, the entries starting with a dot come before
    // usual.json, as in the expected list.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left,
              (std::vector<fs::path>{folder / ".other.json.a1B2c3", folder / ".usual.json.dir123",
                                     folder / ".usual.json.link12", folder / ".usual.json.toolong",
                                     store().url()}));
    EXPECT_EQ(contents(dataFolder / "elsewhere"), "kept");
}

TEST_F(UsualUsageStoreTest, AFileFarTooLargeIsSetAsideUnread) {
    fs::create_directories(folder);
    // Valid JSON, so only its size can keep it from being parsed.
    std::string huge = R"({"stats":[)";
    const std::string pair = R"({"key":{"process":{"path":"/opt/x"}},"resource":"cpu"},)"
                             R"({"mean":1,"variance":0,"observed":9000,"lastSeen":0},)";
    while (huge.size() <= UsualUsageStore::maxFileBytes) huge += pair;
    // Drops the comma after the last pair; with it the text would be invalid JSON, and the test
    // would not show that the size alone was decisive.
    huge.pop_back();
    huge += "]}";
    put(store().url(), huge);

    EXPECT_TRUE(store().load().stats().empty());
    // Load itself moves the file to damagedURL, which frees the usual name for the next save.
    EXPECT_FALSE(fs::exists(store().url()));
    EXPECT_EQ(fs::file_size(store().damagedURL()), huge.size()) << "kept beside it, whole";
    EXPECT_EQ(store().save(learned()), std::nullopt) << "learning starts afresh";
    EXPECT_EQ(store().load(), learned());

    // A real file just under the limit still loads.
    UsualUsage::Stats full;
    // Fills the knowledge to its cap with fairly long paths. The check below wants such a file to
    // stay under half the size limit, so raising maxSlots may mean raising maxFileBytes too.
    for (std::size_t i = 0; i < UsualUsage::maxSlots; ++i) {
        full[UsualUsage::Slot{
            EntityKey::process("/home/someone/.local/share/app/bin/tool-" + std::to_string(i)),
            Resource::memory}] = UsualUsage::Stat{1e9, 1e16, 9000, Date{7e8}};
    }
    const UsualUsage fullKnowledge(std::move(full));
    ASSERT_EQ(store().save(fullKnowledge), std::nullopt);
    EXPECT_LT(fs::file_size(store().url()), UsualUsageStore::maxFileBytes / 2);
    EXPECT_EQ(store().load(), fullKnowledge);
}

TEST(UserDataFolder, FollowsTheXDGRule) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> expected;
    };
    // An absolute XDG path wins. Unset, empty or relative ones fall back to .local/share under the
    // home folder, and without a home there is no folder at all.
    const Case cases[] = {
        {"/data/alice", "/home/alice", fs::path("/data/alice")},
        {nullptr, "/home/alice", fs::path("/home/alice/.local/share")},
        {"", "/home/alice", fs::path("/home/alice/.local/share")},
        {"relative/data", "/home/alice", fs::path("/home/alice/.local/share")},
        {nullptr, "", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so unset variables get a
        // placeholder in the trace.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(userDataFolder(c.xdg, c.home), c.expected);
    }
}

}  // namespace
}  // namespace yipp
