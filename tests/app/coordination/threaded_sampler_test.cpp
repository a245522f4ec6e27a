/*
 * Checks that samples are taken on a thread other than the main one, while their answers come back
 * through the main thread's event loop, both for single requests and for a steady pace. Rig builds
 * a real Sampler and AppGrouper over fake sources holding one process, so a good sample has
 * exactly one entity. The source's onSnapshot hook runs inside the sampling, which lets a test
 * record the thread, hold the sample up or make it throw. Callbacks write to locals of the test,
 * and spinUntil turns the loop until they have.
 */
#include "app/coordination/threaded_sampler.hpp"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <future>

#include "tests/fakes/fake_app_info_provider.hpp"
#include "tests/fakes/fake_machine_state_source.hpp"
#include "tests/fakes/fake_process_source.hpp"
#include "tests/fakes/process_builders.hpp"
#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

struct Rig {
    std::shared_ptr<testing::FakeProcessSource> source =
        std::make_shared<testing::FakeProcessSource>();
    std::shared_ptr<testing::FakeMachineStateSource> machine =
        std::make_shared<testing::FakeMachineStateSource>();
    std::shared_ptr<testing::RecordingLogSink> sink = std::make_shared<testing::RecordingLogSink>();
    std::unique_ptr<ThreadedSampler> sampler;

    Rig() {
        source->processes = {testing::rawProcess(10, "/usr/bin/tool", 0, 4096)};
        sampler = std::make_unique<ThreadedSampler>(
            std::make_unique<Sampler>(
                source, AppGrouper(1, 501, std::make_shared<testing::FakeAppInfoProvider>()),
                machine),
            Logger(sink, "sampler"));
    }
};

TEST(ThreadedSampler, SamplesOffTheMainThreadAndAnswersOnIt) {
    Rig rig;
    std::atomic<QThread*> samplingThread{nullptr};
    rig.source->onSnapshot = [&] { samplingThread = QThread::currentThread(); };

    std::optional<Snapshot> answer;
    QThread* answerThread = nullptr;
    rig.sampler->sample(1.0, [&](std::optional<Snapshot> snapshot, const std::string&) {
        answer = std::move(snapshot);
        answerThread = QThread::currentThread();
    });
    ASSERT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->entities.size(), 1u);
    EXPECT_NE(samplingThread.load(), QThread::currentThread());
    EXPECT_EQ(answerThread, QThread::currentThread());
}

TEST(ThreadedSampler, ASlowSampleDoesNotBlockTheMainThread) {
    Rig rig;
    // Declared after the rig, so destroyed before it: if an assertion returns early, the abandoned
    // promise makes the future ready and the sampling thread stops waiting.
    std::promise<void> release;
    std::shared_future<void> latch = release.get_future().share();
    rig.source->onSnapshot = [latch] { latch.wait(); };

    bool answered = false;
    rig.sampler->sample(1.0, [&](std::optional<Snapshot>, const std::string&) { answered = true; });
    // The request returned at once; the main thread keeps running other work.
    bool commandRan = false;
    // Queued, so it runs only when the event loop turns: commandRan becoming true while the sample
    // is still held at the latch shows that the main thread was free.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { commandRan = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(testing::spinUntil([&] { return commandRan; }));
    EXPECT_FALSE(answered);

    release.set_value();
    EXPECT_TRUE(testing::spinUntil([&] { return answered; }));
}

TEST(ThreadedSampler, CallsRunInOrderAndResetReachesTheMachineSource) {
    Rig rig;
    std::vector<std::string> order;
    rig.sampler->sample(
        1.0, [&](std::optional<Snapshot>, const std::string&) { order.push_back("sample"); });
    // Requested while the first sample may still be running, yet its callback must land between
    // those of the two samples.
    rig.sampler->reset([&] { order.push_back("reset"); });
    rig.sampler->sample(
        2.0, [&](std::optional<Snapshot>, const std::string&) { order.push_back("sample"); });
    ASSERT_TRUE(testing::spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"sample", "reset", "sample"}));
    EXPECT_EQ(rig.machine->resetCalls, 1);
}

TEST(ThreadedSampler, AThrowingSourceAnswersWithNothingAndWhatWentWrong) {
    struct Case {
        std::function<void()> fail;
        std::string failure;
    };
    // The second case throws an int, which has no what() to quote, so a fixed text is expected as
    // the message.
    const std::vector<Case> cases = {
        {[] { throw std::runtime_error("/proc is not mounted"); }, "/proc is not mounted"},
        {[] { throw 42; }, "an exception of unknown type"},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.source->onSnapshot = c.fail;
        bool answered = false;
        // Starts out filled, so the check for no value passes only if the callback overwrote it.
        std::optional<Snapshot> answer = Snapshot{};
        std::string failure;
        rig.sampler->sample(1.0, [&](std::optional<Snapshot> snapshot, std::string why) {
            answer = std::move(snapshot);
            failure = std::move(why);
            answered = true;
        });
        ASSERT_TRUE(testing::spinUntil([&] { return answered; }));
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(failure, c.failure);
        EXPECT_TRUE(rig.sink->lines.empty()) << "the coordinator tells it, once";
    }
}

TEST(ThreadedSampler, KeepsItsOwnPaceAndAnswersEachTickOnTheMainThread) {
    Rig rig;
    std::vector<double> times;
    std::vector<QThread*> threads;
    std::size_t entities = 0;
    rig.sampler->startPace(0.01,
                           [&](double now, std::optional<Snapshot> snapshot, const std::string&) {
                               times.push_back(now);
                               threads.push_back(QThread::currentThread());
                               // Counted before giveBack, since the snapshot is moved away there.
                               entities = snapshot ? snapshot->entities.size() : 0;
                               if (snapshot) rig.sampler->giveBack(std::move(*snapshot));
                           });
    // At least three, because more than one tick may be delivered in a single turn of the loop. By
    // the third, earlier snapshots have been handed back for reuse.
    ASSERT_TRUE(testing::spinUntil([&] { return times.size() >= 3; }));
    // The callback refers to locals that are destroyed before the rig, so the pace must be stopped
    // before the test ends.
    rig.sampler->stopPace();
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    // Sorted order alone would accept equal times; this asks that the clock moved on.
    EXPECT_LT(times.front(), times.back());
    EXPECT_EQ(entities, 1u) << "a snapshot handed back is filled again";
    for (QThread* thread : threads) EXPECT_EQ(thread, QThread::currentThread());
}

TEST(ThreadedSampler, ANewPaceStartsWithASampleAtOnceAfterAReset) {
    Rig rig;
    std::vector<std::string> order;
    // Asked for first, so the immediate sample of the new pace must come behind it in the queue.
    rig.sampler->reset([&] { order.push_back("reset"); });
    // A pace long enough that only its first, immediate sample can answer.
    rig.sampler->startPace(3600, [&](double, std::optional<Snapshot>, const std::string&) {
        order.push_back("tick");
    });
    ASSERT_TRUE(testing::spinUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"reset", "tick"}));
    EXPECT_EQ(rig.machine->resetCalls, 1);
}

}  // namespace
}  // namespace yipp
