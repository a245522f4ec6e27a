/*
 * Feeds hand-built process samples to the grouper and checks the entities that come back: their
 * key, name, main process, order and sums. A sample is matched by its bundle path first, then by
 * the app id of a desktop entry, and otherwise stands under its executable path or name. The
 * bundle and desktop details come from a fake provider that the test and the grouper share, so a
 * test fills it before grouping. The tests at the end check the path helpers and the entity's own
 * sorting and totals without the fixture.
 */
#include "core/sampling/app_grouper.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/fake_app_info_provider.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::rawProcess;
using testing::sample;

// Samples with this pid are dropped by the grouper, so the other tests use different pids.
constexpr int32_t selfPID = 999;
constexpr uint32_t user = 501;

// GoogleTest builds a new fixture for each test, so bundles, desktop entries and call counts do
// not carry over from one test to the next.
class AppGrouperTest : public ::testing::Test {
protected:
    // Must stay declared before the grouper: members are initialised in declaration order, and the
    // grouper's initialiser takes this pointer.
    std::shared_ptr<testing::FakeAppInfoProvider> info =
        std::make_shared<testing::FakeAppInfoProvider>();
    AppGrouper grouper{selfPID, user, info};

    // A wrong count is recorded but does not stop the test; with an empty vector, at(0) then
    // throws instead of reading past the end. The reference points into the vector passed in, so a
    // caller that keeps it must keep the vector too.
    const Entity& only(const std::vector<Entity>& entities) {
        EXPECT_EQ(entities.size(), 1u);
        return entities.at(0);
    }
};

// The helper's path holds two .app folders, and the outer one decides. Its 20% puts it ahead of
// the main process in the member list, yet the main pid stays 10, so member order does not choose
// the main process.
TEST_F(AppGrouperTest, NestedAuxiliaryAppJoinsTheOutermostApp) {
    info->bundles["/Applications/A.app"] = AppInfo{"com.a", "A Pro", std::string("A")};
    const auto entities = grouper.group({
        sample(rawProcess(10, "/Applications/A.app/Contents/MacOS/A"), 5),
        sample(rawProcess(11, "/Applications/A.app/Contents/Frameworks/H.app/Contents/MacOS/H"),
               20),
    });
    const Entity& app = only(entities);
    EXPECT_EQ(app.key, EntityKey::app("com.a"));
    EXPECT_EQ(app.displayName, "A Pro");
    EXPECT_EQ(app.bundlePath, "/Applications/A.app");
    EXPECT_EQ(app.mainPID, 10);
    ASSERT_EQ(app.members.size(), 2u);
    EXPECT_EQ(app.members[0].process.pid(), 11) << "highest CPU first";
    EXPECT_DOUBLE_EQ(app.cpuPercent, 25.0);
}

// The last argument, 20, is the responsible pid. The service's own path has no .app in it, so that
// link alone brings it into B. No details are registered for B, hence the path as key.
TEST_F(AppGrouperTest, XpcServiceJoinsItsResponsibleApp) {
    const auto entities = grouper.group({
        sample(rawProcess(20, "/Applications/B.app/Contents/MacOS/B")),
        sample(rawProcess(21, "/System/Library/X.framework/XPCServices/S.xpc/Contents/MacOS/S", 0,
                          0, "S", user, 20)),
    });
    const Entity& app = only(entities);
    EXPECT_EQ(app.key, EntityKey::app("/Applications/B.app"));
    EXPECT_EQ(app.displayName, "B");
    EXPECT_EQ(app.members.size(), 2u);
}

// The link is followed only to another process in the same tick. Pid 77 is not among the samples
// and 21 is the service itself, so in each case the service is keyed by its own executable path.
TEST_F(AppGrouperTest, XpcServiceStaysAloneWithoutAUsableResponsibleProcess) {
    const std::string service = "/Library/S.xpc/Contents/MacOS/S";
    struct Case {
        const char* name;
        std::optional<int32_t> responsible;
    };
    for (const Case& c :
         {Case{"absent from the tick", 77}, Case{"itself", 21}, Case{"none", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        const auto entities =
            grouper.group({sample(rawProcess(21, service, 0, 0, "S", user, c.responsible))});
        EXPECT_EQ(only(entities).key, EntityKey::process(service));
    }
}

// Pid 22 names a responsible process that is present, but its path lies in no .xpc bundle, so the
// link is not used and the tool remains a plain process with no main pid.
TEST_F(AppGrouperTest, ResponsibleProcessIsIgnoredOutsideBundleServices) {
    const auto entities = grouper.group({
        sample(rawProcess(20, "/Applications/B.app/Contents/MacOS/B")),
        sample(rawProcess(22, "/usr/local/bin/tool", 0, 0, "tool", user, 20)),
    });
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[1].key, EntityKey::process("/usr/local/bin/tool"));
    EXPECT_EQ(entities[1].displayName, "tool");
    EXPECT_FALSE(entities[1].isApp());
    EXPECT_FALSE(entities[1].mainPID);
}

TEST_F(AppGrouperTest, PathlessProcessIsKeyedByName) {
    const auto entities = grouper.group({sample(rawProcess(30, std::nullopt, 0, 0, "ghost"))});
    const Entity& entity = only(entities);
    EXPECT_EQ(entity.key, EntityKey::process("ghost"));
    EXPECT_EQ(entity.displayName, "ghost");
}

TEST_F(AppGrouperTest, BundleWithoutInfoFallsBackToItsPath) {
    const auto entities =
        grouper.group({sample(rawProcess(40, "/Applications/Odd.app/Contents/MacOS/Odd"))});
    const Entity& entity = only(entities);
    EXPECT_EQ(entity.key, EntityKey::app("/Applications/Odd.app"));
    EXPECT_EQ(entity.displayName, "Odd");
    EXPECT_EQ(entity.mainPID, 40);
}

// Candidates are the processes whose executable sits directly in the outer bundle's
// Contents/MacOS. In the last case sub/M has the right file name but lies a folder deeper, and H
// belongs to a nested app, so there is no main process.
TEST_F(AppGrouperTest, MainProcessChoice) {
    const std::string macos = "/Applications/M.app/Contents/MacOS/";
    struct Case {
        const char* name;
        std::optional<std::string> executable;
        std::vector<std::pair<int32_t, std::string>> members;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        {"executable runs twice: first in input order",
         "M",
         {{51, macos + "M"}, {50, macos + "M"}},
         51},
        {"named executable beats an earlier helper",
         "M",
         {{52, macos + "Helper"}, {53, macos + "M"}},
         53},
        {"unknown name: first direct candidate",
         std::nullopt,
         {{54, macos + "Helper"}, {55, macos + "M"}},
         54},
        {"named executable absent: first candidate", "M", {{56, macos + "Other"}}, 56},
        {"only auxiliary processes",
         "M",
         {{57, macos + "sub/M"},
          {58, "/Applications/M.app/Contents/Frameworks/H.app/Contents/MacOS/H"}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced for each case while the grouper stays the same, so new details must take effect
        // at the next grouping: if "M" were remembered from the case before, the unknown-name case
        // would give 55 instead of 54.
        info->bundles["/Applications/M.app"] = AppInfo{"com.m", "M", c.executable};
        std::vector<ProcessSample> samples;
        for (const auto& [pid, path] : c.members) samples.push_back(sample(rawProcess(pid, path)));
        EXPECT_EQ(only(grouper.group(samples)).mainPID, c.expected);
    }
}

TEST_F(AppGrouperTest, SelfAndPidZeroNeverAppear) {
    const auto entities = grouper.group({
        sample(rawProcess(selfPID, "/usr/bin/yipp")),
        sample(rawProcess(0, "/kernel")),
        sample(rawProcess(60, "/usr/bin/other")),
    });
    EXPECT_EQ(only(entities).key, EntityKey::process("/usr/bin/other"));
}

// The samples of /bin/b are not adjacent but still meet in one entity, placed first because pid 70
// came first. Memory is 100 + 200 + 1 = 301 and CPU is 1 + 3 + 0 = 4; the front member is the pid
// 72 sample with 3%.
TEST_F(AppGrouperTest, EntitiesKeepFirstSeenOrderAndSumTheirMembers) {
    const auto entities = grouper.group({
        sample(rawProcess(70, "/bin/b", 0, 100), 1), sample(rawProcess(71, "/bin/a", 0, 10), 2),
        sample(rawProcess(72, "/bin/b", 0, 200), 3),
        sample(rawProcess(72, "/bin/b", 0, 1), 0),  // a duplicate pid still counts as a member
    });
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_EQ(entities[0].key, EntityKey::process("/bin/b"));
    EXPECT_EQ(entities[0].memoryBytes, 301u);
    EXPECT_DOUBLE_EQ(entities[0].cpuPercent, 4.0);
    EXPECT_EQ(entities[0].members.front().process.pid(), 72);
    EXPECT_EQ(entities[1].key, EntityKey::process("/bin/a"));
}

// One member of another user is enough to clear the flag: /bin/x has a process of the user and one
// of uid 0, so it is not owned, but it is still listed.
TEST_F(AppGrouperTest, OwnershipIsReportedNotFiltered) {
    const auto entities = grouper.group({
        sample(rawProcess(80, "/bin/x", 0, 0, "x", user)),
        sample(rawProcess(81, "/bin/x", 0, 0, "x", 0)),
        sample(rawProcess(82, "/bin/y", 0, 0, "y", user)),
    });
    ASSERT_EQ(entities.size(), 2u);
    EXPECT_FALSE(entities[0].ownedByCurrentUser);
    EXPECT_TRUE(entities[1].ownedByCurrentUser);
}

// The name is built from the pid, so it differs from the file name in the paths used here, and a
// key taken from the name would show up as a mismatch.
RawProcess launched(int32_t pid, int32_t ppid, std::optional<std::string> path,
                    std::optional<std::string> appID, bool onPseudoTerminal = false) {
    RawProcess process = rawProcess(pid, std::move(path), 0, 0, "p" + std::to_string(pid));
    process.ppid = ppid;
    process.appID = std::move(appID);
    process.onPseudoTerminal = onPseudoTerminal;
    return process;
}

class DesktopAppGrouping : public AppGrouperTest {
protected:
    // Registered under the app id that the samples carry. The entity's key comes from the entry's
    // own id, which ends in .desktop, and the last field is the program used to pick the main
    // process.
    void SetUp() override {
        info->desktopApps["org.example.Busy"] =
            DesktopAppInfo{"org.example.Busy.desktop", "Busy Bee",
                           "/usr/share/applications/org.example.Busy.desktop", std::string("busy")};
    }
};

// Pid 102 has no path and joins by app id alone. CPU is 30 + 10 + 20 = 60, without the 90 of bash,
// which shares the app id but runs on a pseudo terminal. Pid 100 is the main process because its
// parent, 1, is not a member.
TEST_F(DesktopAppGrouping, ProcessesOfOneAppUnitFoldIntoTheDesktopEntrysApp) {
    const auto entities = grouper.group({
        sample(launched(101, 100, "/usr/lib/busy/worker", "org.example.Busy"), 30),
        sample(launched(100, 1, "/usr/bin/busy", "org.example.Busy"), 10),
        sample(launched(102, 101, std::nullopt, "org.example.Busy"), 20),  // not dumpable
        sample(launched(103, 100, "/usr/bin/bash", "org.example.Busy", true), 90),
        sample(launched(104, 1, "/usr/bin/xdg-open", "xdg-open"), 1),
    });
    ASSERT_EQ(entities.size(), 3u);
    const Entity& app = entities[0];
    EXPECT_EQ(app.key, EntityKey::app("org.example.Busy.desktop"));
    EXPECT_EQ(app.displayName, "Busy Bee");
    EXPECT_EQ(app.bundlePath, "/usr/share/applications/org.example.Busy.desktop");
    EXPECT_EQ(app.mainPID, 100);
    EXPECT_EQ(app.members.size(), 3u);
    EXPECT_DOUBLE_EQ(app.cpuPercent, 60.0);
    EXPECT_EQ(entities[1].key, EntityKey::process("/usr/bin/bash"))
        << "a command typed in a terminal is the user's own";
    EXPECT_EQ(entities[2].key, EntityKey::process("/usr/bin/xdg-open"))
        << "an app id without a desktop entry is no app";
}

// Three samples share one id and two share another that has no entry, so two calls also means that
// a failed lookup is not repeated within the tick.
TEST_F(DesktopAppGrouping, AnAppsDetailsAreAskedOnceATickWhateverItsMembers) {
    const std::vector<ProcessSample> samples = {
        sample(launched(100, 1, "/usr/bin/busy", "org.example.Busy")),
        sample(launched(101, 100, "/usr/lib/busy/worker", "org.example.Busy")),
        sample(launched(102, 100, "/usr/lib/busy/worker", "org.example.Busy")),
        sample(launched(104, 1, "/usr/bin/xdg-open", "xdg-open")),
        sample(launched(105, 1, "/usr/bin/xdg-open", "xdg-open")),
    };
    ASSERT_EQ(grouper.group(samples).size(), 2u);
    EXPECT_EQ(info->desktopCalls, 2) << "one for each app id";
}

// Entities handed back are assigned over: the result is what a fresh grouping gives.
TEST_F(DesktopAppGrouping, GroupingIntoEarlierEntitiesGivesWhatAFreshGroupingGives) {
    // Each tick leaves the reused entities in a different shape: the first slot turns from an app
    // into a plain process and back, member lists grow and shrink, and one tick is empty. A main
    // pid, bundle path or member left over from the tick before would break the equality.
    const std::vector<std::vector<ProcessSample>> ticks = {
        {sample(launched(100, 1, "/usr/bin/busy", "org.example.Busy"), 5),
         sample(launched(101, 100, "/usr/lib/busy/worker", "org.example.Busy"), 30),
         sample(launched(104, 1, "/usr/bin/xdg-open", std::nullopt), 1)},
        {sample(launched(104, 1, "/usr/bin/xdg-open", std::nullopt), 2),
         sample(launched(106, 1, "/usr/bin/vim", std::nullopt), 0),
         sample(launched(107, 1, "/usr/bin/vim", std::nullopt), 4)},
        {sample(launched(101, 100, "/usr/lib/busy/worker", "org.example.Busy"), 1)},
        {},
        {sample(launched(100, 1, "/usr/bin/busy", "org.example.Busy"), 5)},
    };
    std::vector<Entity> reused;
    for (std::size_t tick = 0; tick < ticks.size(); ++tick) {
        SCOPED_TRACE(tick);
        grouper.groupInto(ticks[tick], reused);
        EXPECT_EQ(reused, grouper.group(ticks[tick]));
    }
}

// The sample qualifies both ways, with a path inside a .app and an app id that has an entry; the
// bundle path gives the key.
TEST_F(DesktopAppGrouping, BundleRulesComeFirst) {
    const auto entities = grouper.group(
        {sample(launched(110, 1, "/opt/Odd.app/Contents/MacOS/Odd", "org.example.Busy"))});
    EXPECT_EQ(only(entities).key, EntityKey::app("/opt/Odd.app"));
}

// A root is a member whose parent is not a member. Among roots, the one running the entry's
// program wins, else the first in input order. In the second case 124 runs busy, but its parent
// 123 is a member, which leaves 123 as the only root.
TEST_F(DesktopAppGrouping, MainProcessIsAMemberWithoutAParentAmongTheMembers) {
    struct Member {
        int32_t pid;
        int32_t ppid;
        const char* path;
    };
    struct Case {
        const char* name;
        std::vector<Member> members;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        {"the entry's program beats an earlier root",
         {{120, 1, "/usr/bin/launcher"}, {121, 1, "/usr/bin/busy"}, {122, 121, "/usr/bin/busy"}},
         121},
        {"the entry's program as a child does not count",
         {{123, 1, "/usr/bin/launcher"}, {124, 123, "/usr/bin/busy"}},
         123},
        {"no root runs the program: the first root", {{125, 7, "/a"}, {126, 8, "/b"}}, 125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ProcessSample> samples;
        for (const Member& m : c.members)
            samples.push_back(sample(launched(m.pid, m.ppid, m.path, "org.example.Busy")));
        EXPECT_EQ(only(grouper.group(samples)).mainPID, c.expected);
    }
}

TEST(AppGrouperPaths, OutermostAppAndFallbackName) {
    EXPECT_EQ(AppGrouper::outermostApp(
                  "/Applications/Outer.app/Contents/Frameworks/Inner.app/Contents/MacOS/Inner"),
              "/Applications/Outer.app");
    EXPECT_EQ(AppGrouper::outermostApp("/Applications/Solo.app"), "/Applications/Solo.app");
    // A file merely named app does not count; the folder name has to end in .app.
    EXPECT_EQ(AppGrouper::outermostApp("/usr/bin/app"), std::nullopt);
    EXPECT_EQ(AppGrouper::fallbackName("/Applications/Odd.app"), "Odd");
    EXPECT_EQ(AppGrouper::fallbackName("/opt/Thing"), "Thing");
}

TEST(Entity, SortsStablyAndComputesTotals) {
    using testing::rawProcess;
    // The constructor sorts members by CPU, highest first, and keeps input order for ties: 1, 3, 1
    // puts pid 2 in front, then 1 before 3. The totals are 5 + 6 + 7 = 18 bytes and 1 + 3 + 1 =
    // 5%.
    const Entity entity(EntityKey::process("/x"), "x", std::nullopt, std::nullopt,
                        {sample(rawProcess(1, "/x", 0, 5), 1), sample(rawProcess(2, "/x", 0, 6), 3),
                         sample(rawProcess(3, "/x", 0, 7), 1)},
                        true);
    ASSERT_EQ(entity.members.size(), 3u);
    EXPECT_EQ(entity.members[0].process.pid(), 2);
    EXPECT_EQ(entity.members[1].process.pid(), 1);
    EXPECT_EQ(entity.members[2].process.pid(), 3);
    EXPECT_EQ(entity.memoryBytes, 18u);
    EXPECT_DOUBLE_EQ(entity.value(Resource::cpu), 5.0);
    EXPECT_DOUBLE_EQ(entity.value(Resource::memory), 18.0);
}

}  // namespace
}  // namespace yipp
