/*
 * Checks a worker that runs jobs on one thread of its own and brings their answers back to the
 * thread that made it. Answers arrive through the owner's event loop, so the tests turn it with
 * spinUntil before looking at what was delivered. Promises, atomics and the blocking calls
 * runAndWait and finishQueued pin down the moments at which a job is waiting, running or done,
 * which the tests about lost receivers and stopping depend on.
 */
#include "app/desktop/threads/worker_thread.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

using testing::RecordingLogSink;
using testing::spinUntil;

// The worker is declared last and so destroyed first: its thread has ended before the receiver and
// the sink it uses go away.
struct Rig {
    std::shared_ptr<RecordingLogSink> sink = std::make_shared<RecordingLogSink>();
    QObject receiver;
    std::unique_ptr<WorkerThread> worker =
        std::make_unique<WorkerThread>(QStringLiteral("test-worker"), Logger(sink, "threads"));
};

// Holds a job until the thread is asked to stop, within a generous deadline.
bool holdUntilStopping() {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!QThread::currentThread()->isInterruptionRequested()) {
        // Gives up after 10000 ms, so a worker that never asks its thread to stop fails the test
        // instead of hanging it.
        if (elapsed.elapsed() > 10000) return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

TEST(WorkerThread, RunsJobsInOrderOffTheOwnerThreadAndDeliversOnIt) {
    Rig rig;
    // Sized up front, so no job makes the vector grow while another writes to it.
    std::vector<QThread*> jobThreads(3, nullptr);  // each slot written by one job only
    std::vector<int> delivered;
    std::vector<QThread*> deliveryThreads;
    for (int index = 0; index < 3; ++index)
        rig.worker->run(
            [&jobThreads, index] {
                jobThreads[index] = QThread::currentThread();
                return index;
            },
            &rig.receiver,
            [&](int result) {
                delivered.push_back(result);
                deliveryThreads.push_back(QThread::currentThread());
            });
    // Deliveries run inside this wait, on the test's own thread, so the vectors they fill need no
    // lock.
    ASSERT_TRUE(spinUntil([&] { return delivered.size() == 3; }));
    EXPECT_EQ(delivered, (std::vector<int>{0, 1, 2}));
    for (QThread* thread : deliveryThreads) EXPECT_EQ(thread, QThread::currentThread());
    for (QThread* thread : jobThreads) {
        EXPECT_NE(thread, QThread::currentThread());
        EXPECT_EQ(thread, jobThreads.front()) << "one thread runs them all";
    }
}

TEST(WorkerThread, AJobThatThrowsIsLoggedAndTheNextStillRuns) {
    struct Case {
        std::function<int()> fail;
        std::string logged;
    };
    // A std::exception is logged with its what() text; anything else thrown, such as the int 42,
    // gets a fixed wording.
    const std::vector<Case> cases = {
        {[]() -> int { throw std::runtime_error("the disk is gone"); },
         "a job on the test-worker thread failed: the disk is gone"},
        {[]() -> int { throw 42; },
         "a job on the test-worker thread failed: an exception of unknown type"},
    };
    for (const Case& c : cases) {
        // A new rig for each case starts with an empty log, so exactly one line can be expected.
        Rig rig;
        std::vector<int> delivered;
        rig.worker->run(c.fail, &rig.receiver, [&](int result) { delivered.push_back(result); });
        rig.worker->run([] { return 7; }, &rig.receiver,
                        [&](int result) { delivered.push_back(result); });
        // Waits for any delivery rather than for the 7, so an answer wrongly sent for the failed
        // job would show up in the comparison.
        ASSERT_TRUE(spinUntil([&] { return !delivered.empty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(delivered, (std::vector<int>{7})) << "the failed job delivers nothing";
        EXPECT_EQ(rig.sink->lines,
                  (std::vector<RecordingLogSink::Line>{{LogLevel::error, "threads", c.logged}}));
    }
}

// Quietly: the thread logs what went wrong. Handed on: the receiver tells it, so the thread
// says nothing.
TEST(WorkerThread, AJobThatThrowsCanAnswerQuietlyOrHandItsFailureOn) {
    for (const bool handedOn : {false, true}) {
        Rig rig;
        std::optional<std::string> answer;
        auto job = []() -> std::string { throw std::runtime_error("no bus"); };
        auto deliver = [&](std::string result) { answer = std::move(result); };
        // Turns the failure text into an answer of the job's own result type, so deliver receives
        // it like any other result.
        auto quiet = [](const std::string& failure) { return "quiet: " + failure; };
        if (handedOn) {
            rig.worker->runHandingOnFailure(job, &rig.receiver, deliver, quiet);
        } else {
            rig.worker->run(job, &rig.receiver, deliver, quiet);
        }
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, "quiet: no bus");
        // Both ways give the same answer; only the log differs, with one line after run and none
        // after runHandingOnFailure.
        EXPECT_EQ(rig.sink->lines.size(), handedOn ? 0u : 1u);
    }
}

TEST(WorkerThread, NothingIsDeliveredOnceTheReceiverIsGone) {
    Rig rig;
    auto leaving = std::make_unique<QObject>();
    std::promise<void> release;
    // Holds the first job in flight until its receiver has been destroyed, so its answer can only
    // come up after there is nobody to take it. The job captures the shared future by value and
    // keeps its own copy.
    std::shared_future<void> latch = release.get_future().share();
    bool lateAnswer = false;
    bool laterAnswer = false;
    rig.worker->run(
        [latch] {
            latch.wait();
            return true;
        },
        leaving.get(), [&](bool) { lateAnswer = true; });
    rig.worker->run([] { return true; }, &rig.receiver, [&](bool) { laterAnswer = true; });
    leaving.reset();
    release.set_value();
    // Answers arrive in order, so the first one would have come before the second.
    ASSERT_TRUE(spinUntil([&] { return laterAnswer; }));
    EXPECT_FALSE(lateAnswer);
}

TEST(WorkerThread, DestructionFinishesTheJobInFlightAndDropsTheRest) {
    Rig rig;
    std::atomic<bool> started{false};
    std::atomic<bool> held{false};
    std::atomic<int> laterJobs{0};
    bool delivered = false;
    rig.worker->run(
        [&] {
            started = true;
            held = holdUntilStopping();
            return 1;
        },
        &rig.receiver, [&](int) { delivered = true; });
    rig.worker->post([&] { ++laterJobs; });
    // Without this wait the worker could be destroyed before the first job began, and that job
    // would be dropped like the second one.
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));

    // Destruction asks the thread to stop, which lets holdUntilStopping return true, and comes
    // back only after the job has ended. The flags can therefore be read right away.
    rig.worker.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(held.load()) << "the job in flight ran to its end";
    EXPECT_EQ(laterJobs.load(), 0) << "the job not started yet is dropped";
    EXPECT_FALSE(delivered) << "the answer due is dropped with the worker";
}

TEST(WorkerThread, JobsHandedOverAfterStoppingAreDropped) {
    Rig rig;
    rig.worker->stop();
    bool ran = false;
    rig.worker->post([&] { ran = true; });
    // Job and delivery set the same flag, so either one slipping through after stop fails the
    // test.
    rig.worker->run([&] { ran = true; }, &rig.receiver, [&] { ran = true; });
    // The two blocking calls must also return at once after stop; waiting for a job that will
    // never run would hang here.
    rig.worker->runAndWait([&] { ran = true; });
    rig.worker->finishQueued();
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(WorkerThread, RunAndWaitComesBackAfterEveryJobHandedOverBefore) {
    Rig rig;
    std::promise<void> release;
    std::shared_future<void> latch = release.get_future().share();
    std::vector<int> order;  // written on the worker, read once it has been waited for
    rig.worker->post([&, latch] {
        latch.wait();
        order.push_back(1);
    });
    rig.worker->post([&] { order.push_back(2); });
    // Released only after both jobs are queued, so runAndWait meets a blocked job and a waiting
    // one and has to come after both.
    release.set_value();
    rig.worker->runAndWait([&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    rig.worker->post([&] { order.push_back(4); });
    // Waits for the fourth job without adding one of its own, which makes reading the vector here
    // free of a race.
    rig.worker->finishQueued();
    EXPECT_EQ(order.size(), 4u);
}

}  // namespace
}  // namespace yipp
