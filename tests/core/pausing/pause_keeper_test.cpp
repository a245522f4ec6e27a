/*
 * Runs PauseKeeper through pausing, resuming, yielding and starting after a crash, with fakes in
 * place of real processes and cgroups. A test sets which units each fake can serve, builds
 * entities from made-up processes, calls the keeper, then compares the outcome, the log and the
 * journal. Since the freezers, weighers and process holder write to one log, the order of calls
 * across them can be checked exactly. Keepers made by one fixture share its fakes and folder, so a
 * second keeper plays the next start and finds what the first left behind.
 */
#include "core/pausing/pause_keeper.hpp"

#include <gtest/gtest.h>

#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/fake_pause_marks.hpp"
#include "tests/fakes/fake_pause_system.hpp"
#include "tests/fakes/process_builders.hpp"

namespace yipp {
namespace {

using testing::FakeProcessHolder;
using testing::FakeUnitFreezer;
using testing::FakeUnitWeigher;
using Kind = PauseOutcome::Kind;
using Log = std::vector<std::string>;

// The uid given to the processes, the guard and the journal alike; the unit paths below carry the
// same number.
constexpr uint32_t me = 1000;
const std::string unitA =
    "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-builder-1.scope";
const std::string unitB =
    "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-builder-2.scope";

// The start time follows from the pid (21 gives 210), so two calls with the same pid build the
// same identity. The leftover test relies on this to find a stopped process again.
ProcessSample member(int32_t pid, int32_t ppid, std::string name = "cc1plus") {
    RawProcess process = testing::rawProcess(pid, "/usr/bin/" + name, 0, 0, name, me);
    process.identity.startTicks = static_cast<uint64_t>(pid) * 10;
    process.ppid = ppid;
    return ProcessSample{process, 50};
}

// The key comes from the id alone, so a test that pauses several apps at once must give each its
// own id. Two entities with the default id are the same app to the keeper, whatever their members.
Entity entity(std::vector<ProcessSample> members, std::string id = "builder") {
    return Entity(EntityKey::app(id), id, "/usr/share/applications/" + id + ".desktop",
                  std::nullopt, std::move(members), true);
}

// The keeper over fakes that all write into one log, with its journal in a throwaway folder.
struct PauseFakes {
    // Pids 10 and 11 share a unit and 12 has another. Pids not placed here, such as 20 and 21,
    // count as having no unit.
    PauseFakes() {
        processes->places[10] = {unitA, true};
        processes->places[11] = {unitA, true};
        processes->places[12] = {unitB, true};
    }

    // Each call makes a new keeper and a new journal object, but over the same fakes and folder,
    // so frozen units and journal entries outlive a keeper.
    PauseKeeper keeper(DesktopGuard guard = {1, std::nullopt, {}, me}) const {
        return PauseKeeper(controls(), PauseJournal(folder.root(), me), guard);
    }
    PauseControls controls() const {
        return {userManager,
                unified,
                v1,
                umWeights,
                unifiedWeights,
                processes,
                {{PauseMethod::unifiedFreeze, marks}}};
    }
    // Reads the folder through a journal object of its own, so a check sees what was really
    // written and not what a keeper holds in memory.
    std::vector<PauseEntry> journal() const { return PauseJournal(folder.root(), me).load(); }

    testing::FixtureTree folder;
    // Stands before the fakes that are given its address, so it is built before them. A copy of
    // this struct would share the fakes, which would go on writing to the first one's log.
    Log log;
    std::shared_ptr<FakeUnitFreezer> userManager = std::make_shared<FakeUnitFreezer>("um", &log);
    std::shared_ptr<FakeUnitFreezer> unified = std::make_shared<FakeUnitFreezer>("v2", &log);
    std::shared_ptr<FakeUnitFreezer> v1 = std::make_shared<FakeUnitFreezer>("v1", &log);
    std::shared_ptr<FakeUnitWeigher> umWeights = std::make_shared<FakeUnitWeigher>("um", &log);
    std::shared_ptr<FakeUnitWeigher> unifiedWeights = std::make_shared<FakeUnitWeigher>("v2", &log);
    std::shared_ptr<FakeProcessHolder> processes = std::make_shared<FakeProcessHolder>(&log);
    std::shared_ptr<testing::FakePauseMarks> marks = std::make_shared<testing::FakePauseMarks>();
};

// GoogleTest makes a new fixture for each test, so no log line, frozen unit or journal carries
// over.
class PauseKeeperTest : public ::testing::Test, protected PauseFakes {};

TEST_F(PauseKeeperTest, FreezesEachUnitTheBestWayItsLayoutOffersAndStopsTheRest) {
    userManager->usable = {unitA};
    // Both freezers can take unitA, and the log must show the user manager chosen; unitB leaves
    // only the v2 one.
    unified->usable = {unitA, unitB};
    PauseKeeper k = keeper();
    // 20 and its child 21 have no unit: stopped parents first, continued children first.
    const Entity builder =
        entity({member(21, 20), member(10, 1), member(20, 1), member(11, 10), member(12, 1)});
    EXPECT_EQ(k.pause(builder, Date{100}).kind, Kind::done);
    // Pids 10 and 11 share unitA, yet it is frozen once. 21 is listed before 20 but stopped after
    // it, so the order comes from the parent links and not from the list.
    EXPECT_EQ(log, (Log{"um freeze " + unitA, "v2 freeze " + unitB, "STOP 20", "STOP 21"}));
    EXPECT_TRUE(k.isPaused(builder.key));
    EXPECT_EQ(k.pausedUntil(builder.key), Date{100});
    log.clear();
    EXPECT_EQ(k.resume(builder.key).kind, Kind::done);
    // Processes continue before units thaw, the reverse of pausing, while the units keep the order
    // in which they were frozen.
    EXPECT_EQ(log, (Log{"CONT 21", "CONT 20", "um thaw " + unitA, "v2 thaw " + unitB}));
    EXPECT_FALSE(k.isPaused(builder.key));
    EXPECT_TRUE(journal().empty());
}

TEST_F(PauseKeeperTest, NotesTheUnitBeforeFreezingIt) {
    unified->usable = {unitA};
    std::vector<PauseEntry> seen;
    // The hook runs inside the freeze call and takes the journal as it is on disk at that moment.
    // Were the note written afterwards, a crash in between would leave a frozen unit that no later
    // start knows about.
    unified->beforeFreeze = [&](const std::string&) { seen = journal(); };
    PauseKeeper k = keeper();
    ASSERT_EQ(k.pause(entity({member(10, 1)}), std::nullopt).kind, Kind::done);
    ASSERT_EQ(seen.size(), 1u);
    // The method is noted with the path, so a later start knows which freezer has to thaw the
    // unit.
    EXPECT_EQ(seen[0].units, (std::vector<HeldUnit>{{PauseMethod::unifiedFreeze, unitA}}));
}

TEST_F(PauseKeeperTest, AJournalThatCannotBeWrittenFreezesNothing) {
    unified->usable = {unitA};
    // A plain file in the folder's place makes the write fail even for root, which permission bits
    // would not.
    folder.write("yippYippCPU", "a file where the folder should be");
    PauseKeeper k = keeper();
    // 20 has no unit and would be stopped by signal, so the empty log shows that signals wait for
    // the note too.
    EXPECT_EQ(k.pause(entity({member(10, 1), member(20, 1)}), std::nullopt).kind, Kind::notNoted);
    EXPECT_TRUE(log.empty());
}

TEST_F(PauseKeeperTest, AFailureLeavesNothingFrozen) {
    struct Case {
        const char* what;
        std::function<void(PauseFakes&)> arrange;
        bool inUnits;  // else its processes have no unit
        Log log;
    };
    // Each log shows how a pause that fails halfway is undone. With the loose processes, 21
    // refuses the signal, so only 20 is continued. In the read-only case the log ends with the
    // thaw: 12 gets no signal once the unit has failed.
    const std::vector<Case> cases{
        {"a user manager that times out",
         [](PauseFakes& t) {
             t.userManager->usable = {unitA, unitB};
             // A call that timed out may still take effect later, so the unit that failed is
             // thawed along with the one that froze.
             t.userManager->freezeFailures[unitB] = "timed out";
         },
         true,
         {"um freeze " + unitA, "um freeze " + unitB, "um thaw " + unitA, "um thaw " + unitB}},
        {"a read-only cgroup",
         [](PauseFakes& t) {
             t.unified->usable = {unitA};
             t.unified->freezeFailures[unitA] = "Read-only file system";
         },
         true,
         {"v2 freeze " + unitA, "v2 thaw " + unitA}},
        {"a process of someone else among the loose ones",
         [](PauseFakes& t) { t.processes->results[21] = SignalResult::notAllowed(); },
         false,
         {"STOP 20", "STOP 21", "CONT 20"}},
    };
    for (const Case& c : cases) {
        // Fresh fakes for each case, or the failures and log lines of one would leak into the
        // next.
        PauseFakes t;
        c.arrange(t);
        PauseKeeper k = t.keeper();
        const Entity app = c.inUnits ? entity({member(10, 1), member(12, 1)})
                                     : entity({member(20, 1), member(21, 20)});
        const PauseOutcome result = k.pause(app, std::nullopt);
        EXPECT_EQ(result.kind, Kind::failed) << c.what;
        EXPECT_FALSE(result.detail.empty()) << c.what;
        EXPECT_EQ(t.log, c.log) << c.what;
        EXPECT_FALSE(k.isPaused(app.key)) << c.what;
        EXPECT_TRUE(t.journal().empty()) << c.what;
    }
}

TEST_F(PauseKeeperTest, ProcessesThatEndedMeanwhileAreLeftOut) {
    processes->results[20] = SignalResult::alreadyGone();
    PauseKeeper k = keeper();
    // With no process left to stop, the answer is gone and not failed. The second pause has the
    // same key, and the single journal entry checked below shows that this one left none.
    EXPECT_EQ(k.pause(entity({member(20, 1)}), std::nullopt).kind, Kind::gone);
    EXPECT_EQ(k.pause(entity({member(20, 1), member(30, 1)}), std::nullopt).kind, Kind::done);
    ASSERT_EQ(journal().size(), 1u);
    // Only 30 is kept. A noted 20 could lead a later resume to a pid that no longer belongs to
    // this app.
    EXPECT_EQ(journal()[0].stopped.size(), 1u);
}

TEST_F(PauseKeeperTest, ARefusalTouchesNothing) {
    unified->usable = {unitA};
    PauseKeeper k = keeper({1, std::nullopt, {11}, me});
    // The guard names 11, which is just one of the two members, and still the whole app is
    // refused: freezing unitA for 10 would freeze 11 as well.
    const PauseOutcome result = k.pause(entity({member(10, 1), member(11, 10)}), std::nullopt);
    EXPECT_EQ(result.kind, Kind::refused);
    EXPECT_EQ(result.refusal, PauseRefusal::startedFrom);
    EXPECT_EQ(k.yield(entity({member(11, 1)})).refusal, PauseRefusal::startedFrom);
    EXPECT_TRUE(log.empty());
    // The file was never created, so the refusal comes before the note.
    EXPECT_FALSE(std::filesystem::exists(PauseJournal(folder.root(), me).url()));
}

TEST_F(PauseKeeperTest, ResumesWhenTheTimeIsUpAndAllAtQuit) {
    unified->usable = {unitA, unitB};
    PauseKeeper k = keeper();
    const Entity soon = entity({member(10, 1)}, "soon");
    const Entity later = entity({member(12, 1)}, "later");
    const Entity forever = entity({member(20, 1)}, "forever");
    k.pause(soon, Date{100});
    k.pause(later, Date{200});
    k.pause(forever, std::nullopt);
    // The end time itself counts as due: at 99 nothing resumes, at 100 the first app does, and the
    // one set for 200 stays paused.
    EXPECT_TRUE(k.resumeDue(Date{99}).empty());
    EXPECT_EQ(k.resumeDue(Date{100}),
              (std::vector<DueResume>{{soon.key, PauseOutcome{Kind::done, std::nullopt, {}}}}));
    EXPECT_TRUE(k.anyPaused());
    // Resumes without regard to time, which takes in the app with no end time that resumeDue would
    // never pick.
    k.resumeAll();
    EXPECT_FALSE(k.anyPaused());
    EXPECT_TRUE(unified->frozen.empty());
    EXPECT_TRUE(processes->stopped.empty());
    EXPECT_TRUE(journal().empty());
}

TEST_F(PauseKeeperTest, ReportsWhatIsPausedAndUntilWhenAfterEveryChange) {
    unified->usable = {unitA};
    PauseKeeper k = keeper();
    std::vector<PauseKeeper::PausedApps> reports;
    k.onPausedChanged([&](PauseKeeper::PausedApps paused) { reports.push_back(paused); });
    const Entity app = entity({member(10, 1)}, "app");
    const Entity other = entity({member(20, 1)}, "other");
    k.pause(app, Date{100});
    k.pause(other, std::nullopt);
    k.pause(app, Date{300});  // a new length for a pause under way
    k.resumeDue(Date{300});
    k.resume(other.key);
    using Paused = PauseKeeper::PausedApps;
    // Each report is the full set of paused apps, not the difference. The first one already holds
    // an app, so registering the callback does not itself cause a report.
    EXPECT_EQ(reports, (std::vector<Paused>{
                           Paused{{app.key, Date{100}}},
                           Paused{{app.key, Date{100}}, {other.key, std::nullopt}},
                           Paused{{app.key, Date{300}}, {other.key, std::nullopt}},
                           Paused{{other.key, std::nullopt}},
                           Paused{},
                       }));
    EXPECT_EQ(k.paused(), Paused{});
}

TEST_F(PauseKeeperTest, AUnitThatVanishedWhilePausedResumesQuietly) {
    unified->usable = {unitA};
    PauseKeeper k = keeper();
    const Entity app = entity({member(10, 1)});
    k.pause(app, std::nullopt);
    // The unit is no longer frozen and its thaw fails as for a missing path. Nothing is left to
    // undo, so resuming counts as done and the app is not kept as paused.
    unified->frozen.clear();
    unified->thawFailures[unitA] = "No such file or directory";
    EXPECT_EQ(k.resume(app.key).kind, Kind::done);
    EXPECT_FALSE(k.isPaused(app.key));
}

TEST_F(PauseKeeperTest, AThawThatFailsKeepsTheEntryToTryAgain) {
    unified->usable = {unitA};
    PauseKeeper k = keeper();
    const Entity app = entity({member(10, 1)});
    k.pause(app, std::nullopt);
    unified->thawFailures[unitA] = "Permission denied";
    EXPECT_EQ(k.resume(app.key).kind, Kind::failed);
    // The unit is still frozen, so the entry has to stay in memory and on disk; without it nothing
    // would know to thaw the unit on the next try.
    EXPECT_TRUE(k.isPaused(app.key));
    EXPECT_EQ(journal().size(), 1u);
    unified->thawFailures.clear();
    EXPECT_EQ(k.resume(app.key).kind, Kind::done);
    EXPECT_TRUE(journal().empty());
}

TEST_F(PauseKeeperTest, TheNextStartThawsOnlyWhatACrashLeftFrozen) {
    unified->usable = {unitA, unitB};
    {
        // Leaves its scope with no resume call. The test needs the destructor to keep units frozen
        // and the journal in place, as a crash would.
        PauseKeeper crashed = keeper();
        crashed.pause(entity({member(10, 1), member(12, 1)}, "a"), std::nullopt);
        crashed.pause(entity({member(20, 1), member(21, 20), member(22, 1)}, "b"), std::nullopt);
    }
    // Meanwhile the user thawed one unit by hand, 22 ended and its pid went to another
    // process, which someone else stopped.
    unified->frozen.erase(unitB);
    processes->stopped.erase(member(22, 1).process.identity);
    ProcessIdentity stranger = member(22, 1).process.identity;
    // Same pid, start time 221 instead of 220. The start time is what tells the stranger from the
    // noted process.
    stranger.startTicks += 1;
    processes->stopped.insert(stranger);
    log.clear();

    PauseKeeper next = keeper();
    const LeftoverResume leftovers = next.resumeLeftovers();
    EXPECT_EQ(leftovers.resumed.size(), 2u);
    EXPECT_TRUE(leftovers.stuck.empty());
    EXPECT_TRUE(leftovers.failures.empty());
    EXPECT_TRUE(leftovers.notes.empty());
    // The two apps in either order; within one, children first.
    const auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line);
    };
    // One thaw and two continues: no call is made for unitB or for pid 22.
    EXPECT_EQ(log.size(), 3u);
    EXPECT_NE(at("v2 thaw " + unitA), log.end());
    // A line that is missing gives the end of the log, so this fails without "CONT 21" but would
    // pass without "CONT 20"; the next check covers that.
    EXPECT_LT(at("CONT 21"), at("CONT 20"));
    EXPECT_NE(at("CONT 20"), log.end());
    EXPECT_TRUE(processes->isStopped(stranger));
    EXPECT_FALSE(next.anyPaused());
    EXPECT_TRUE(journal().empty());
}

TEST_F(PauseKeeperTest, AStartThawsWhatTheMarksSayAGoneDogFroze) {
    unified->usable = {unitA, unitB};
    unified->frozen = {unitA, unitB};
    marks->ofGoneDogs = {unitA};  // unitB was frozen by someone else, with no mark

    PauseKeeper next = keeper();
    // There is no journal here to name the app, so the result is keyed by the unit's path.
    EXPECT_EQ(next.resumeLeftovers(), (LeftoverResume{{EntityKey::process(unitA)}, {}, {}, {}}));
    EXPECT_EQ(log, Log{"v2 thaw " + unitA});
    EXPECT_FALSE(next.anyPaused());
}

TEST_F(PauseKeeperTest, AnotherRunningDogsPauseAndJournalAreLeftAlone) {
    unified->usable = {unitA};
    PauseKeeper first = keeper();
    ASSERT_EQ(first.pause(entity({member(10, 1), member(20, 1)}), std::nullopt).kind, Kind::done);
    // The mark covers unitA only. Process 20 has none of its own and must be spared because it was
    // paused together with that unit.
    marks->ofRunningDogs = {unitA};
    log.clear();

    PauseKeeper second = keeper();
    EXPECT_EQ(second.resumeLeftovers(), LeftoverResume{});
    EXPECT_TRUE(log.empty()) << "neither its unit nor its stopped process is touched";
    EXPECT_EQ(journal().size(), 1u) << "its journal is kept";
}

TEST_F(PauseKeeperTest, ALeftoverThatWillNotThawStaysNotedForTheNextTry) {
    unified->usable = {unitA};
    // This keeper is gone at the end of the statement, while its pause lives on in the journal and
    // the fake.
    keeper().pause(entity({member(10, 1)}), std::nullopt);
    unified->thawFailures[unitA] = "Device or resource busy";
    PauseKeeper next = keeper();
    const LeftoverResume leftovers = next.resumeLeftovers();
    EXPECT_TRUE(leftovers.resumed.empty());
    EXPECT_EQ(leftovers.stuck.size(), 1u);
    EXPECT_EQ(leftovers.failures.size(), 1u);
    EXPECT_EQ(journal().size(), 1u);
    unified->thawFailures.clear();
    // The keeper that met the stuck unit also holds on to it, so an ordinary resumeAll tries it
    // again with no second look for leftovers.
    next.resumeAll();
    EXPECT_TRUE(unified->frozen.empty());
    EXPECT_TRUE(journal().empty());
}

TEST_F(PauseKeeperTest, YieldsByUnitWeightOrByNiceness) {
    umWeights->usable = {unitA};
    unifiedWeights->usable = {unitA, unitB};
    PauseKeeper k = keeper();
    const Entity units = entity({member(10, 1), member(11, 10), member(12, 1)}, "units");
    EXPECT_EQ(k.yield(units).kind, Kind::done);
    // The user manager is preferred for weights just as for freezing, and unitA is lowered once
    // for its two processes.
    EXPECT_EQ(log, (Log{"um lowest " + unitA, "v2 lowest " + unitB}));
    EXPECT_EQ(k.yieldState(units.key), YieldState::undoable);
    log.clear();
    EXPECT_EQ(k.stopYielding(units.key).kind, Kind::done);
    EXPECT_EQ(log, (Log{"um restore " + unitA, "v2 restore " + unitB}));
    EXPECT_EQ(k.yieldState(units.key), YieldState::none);

    log.clear();
    const Entity loose = entity({member(20, 1), member(21, 20)}, "loose");
    EXPECT_EQ(k.yield(loose).kind, Kind::done);
    EXPECT_EQ(log, (Log{"nice 20", "nice 21"}));
    // Its user cannot raise a process's priority again.
    EXPECT_EQ(k.stopYielding(loose.key).kind, Kind::done);
    // The call above answers done although the niceness stays, so the state is what tells that the
    // effect lasts until a restart.
    EXPECT_EQ(k.yieldState(loose.key), YieldState::untilRestart);
}

}  // namespace
}  // namespace yipp
