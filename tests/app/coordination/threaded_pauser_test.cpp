/*
 * Checks that pauses and resumes asked for on the main thread are carried out on another thread by
 * a PauseKeeper, with the answers delivered back through the main thread's event loop. Rig wires
 * the keeper to fakes that write what they do into one shared log, so the tests can compare the
 * exact order of freezes and thaws. A test usually hands in a callback, turns the event loop with
 * spinUntil until it has run, and only then reads the log. resumeAllNow differs: the log is read
 * straight after it returns.
 */
#include "app/coordination/threaded_pauser.hpp"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <stdexcept>

#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/entity_builders.hpp"
#include "tests/fakes/fake_pause_system.hpp"
#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

using Kind = PauseOutcome::Kind;
using Log = std::vector<std::string>;

constexpr uint32_t me = 501;  // the builders' user
const std::string unit =
    "/user.slice/user-501.slice/user@501.service/app.slice/app-gnome-builder-1.scope";

// A pauser over a user manager that can freeze the one unit the app's process sits in.
struct Rig {
    testing::FixtureTree folder;
    Log log;  // written on the pauser's thread, read once its answer is in
    std::shared_ptr<testing::FakeUnitFreezer> userManager =
        std::make_shared<testing::FakeUnitFreezer>("um", &log);
    std::shared_ptr<testing::FakeProcessHolder> processes =
        std::make_shared<testing::FakeProcessHolder>(&log);
    std::shared_ptr<testing::RecordingLogSink> sink = std::make_shared<testing::RecordingLogSink>();
    Entity builder = testing::app("builder", 50);
    // Declared last, so destroyed first: the pauser goes while the folder, the log and the fakes
    // it works on still exist.
    std::unique_ptr<ThreadedPauser> pauser;

    Rig() {
        userManager->usable = {unit};
        processes->places[builder.members.front().process.identity.pid] = {unit, true};
        PauseControls controls;
        controls.userManager = userManager;
        controls.processes = processes;
        pauser = std::make_unique<ThreadedPauser>(
            std::make_unique<PauseKeeper>(std::move(controls), PauseJournal(folder.root(), me),
                                          DesktopGuard{1, std::nullopt, {}, me}),
            Logger(sink, "pauser"));
    }

    std::optional<PauseOutcome> pause() {
        std::optional<PauseOutcome> answer;
        pauser->pause(builder, std::nullopt, [&](PauseOutcome outcome) { answer = outcome; });
        // An ASSERT cannot be used in a function that returns a value, so an answer that does not
        // come is handed back as nullopt for the caller to assert on.
        if (!testing::spinUntil([&] { return answer.has_value(); })) return std::nullopt;
        return answer;
    }
};

TEST(ThreadedPauser, PausesOffTheMainThreadAndAnswersOnIt) {
    Rig rig;
    std::atomic<QThread*> freezingThread{nullptr};
    rig.userManager->beforeFreeze = [&](const std::string&) {
        freezingThread = QThread::currentThread();
    };
    QThread* answerThread = nullptr;
    std::optional<PauseOutcome> answer;
    rig.pauser->pause(rig.builder, std::nullopt, [&](PauseOutcome outcome) {
        answer = outcome;
        answerThread = QThread::currentThread();
    });
    ASSERT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->kind, Kind::done);
    EXPECT_EQ(rig.log, (Log{"um freeze " + unit}));
    EXPECT_NE(freezingThread.load(), QThread::currentThread());
    EXPECT_EQ(answerThread, QThread::currentThread());
}

TEST(ThreadedPauser, ResumingAllNowWaitsBehindWhatIsQueued) {
    Rig rig;
    rig.pauser->pause(rig.builder, std::nullopt, [](PauseOutcome) {});
    // No event loop turns between this call and the read of the log, so the call must block until
    // the queued freeze and its own thaw are both done.
    rig.pauser->resumeAllNow();
    EXPECT_EQ(rig.log, (Log{"um freeze " + unit, "um thaw " + unit}));
}

// What is due is the keeper's to say, asked across the thread.
TEST(ThreadedPauser, ResumesWhatTheKeeperFindsDue) {
    Rig rig;
    rig.pauser->pause(rig.builder, Date{100}, [](PauseOutcome) {});
    const auto dueAt = [&](double now) {
        // The optional tells an answer with an empty list, as at 99, from no answer yet.
        std::optional<std::vector<DueResume>> answer;
        rig.pauser->resumeDue(Date{now}, [&](std::vector<DueResume> due) { answer = due; });
        EXPECT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
        return answer.value_or(std::vector<DueResume>{});
    };
    EXPECT_TRUE(dueAt(99).empty());
    // The pause was given until 100 and the bound is inclusive: 99 finds nothing, 100 finds the
    // one entity.
    const std::vector<DueResume> due = dueAt(100);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due.front().key, rig.builder.key);
    EXPECT_EQ(due.front().outcome.kind, Kind::done);
    // A single thaw shows that asking at 99 resumed nothing.
    EXPECT_EQ(rig.log, (Log{"um freeze " + unit, "um thaw " + unit}));
}

TEST(ThreadedPauser, AKeeperThatThrowsAnswersFailedLogsItAndGoesOn) {
    Rig rig;
    rig.userManager->beforeFreeze = [](const std::string&) {
        throw std::runtime_error("the user manager went away");
    };
    const std::optional<PauseOutcome> failed = rig.pause();
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->kind, Kind::failed);
    EXPECT_EQ(failed->detail, "the user manager went away");
    ASSERT_EQ(rig.sink->lines.size(), 1u);
    EXPECT_EQ(rig.sink->lines.front().category, "pauser");

    // With the hook cleared the fake freezes normally again, so the second pause shows that the
    // exception did not end the pauser's thread.
    rig.userManager->beforeFreeze = nullptr;
    const std::optional<PauseOutcome> again = rig.pause();
    ASSERT_TRUE(again.has_value()) << "the next call still runs";
    EXPECT_EQ(again->kind, Kind::done);
}

}  // namespace
}  // namespace yipp
