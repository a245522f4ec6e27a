/*
 * Checks that AsyncWindowCloser runs the function it is given on another thread and delivers the
 * bool result to the caller's callback on the GUI thread. The tests pass in lambdas that record
 * their thread, wait on a latch or throw, then turn the event loop until the callback has
 * answered. Destroying the closer drops an answer that is still due.
 */
#include "app/desktop/closers/async_window_closer.hpp"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>

#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

TEST(AsyncWindowCloser, AsksOffTheGUIThreadOnceForAllPidsAndAnswersOnIt) {
    std::atomic<QThread*> closingThread{nullptr};
    std::vector<std::vector<int32_t>> asked;  // written on the closer's thread, read after
    AsyncWindowCloser closer([&](const std::vector<int32_t>& pids) {
        closingThread = QThread::currentThread();
        asked.push_back(pids);
        // True only when the three pids arrive in one call; a call for each pid would answer
        // false.
        return pids.size() == 3;
    });
    std::optional<bool> answer;
    QThread* answerThread = nullptr;
    closer.closeWindowsOf({10, 11, 12}, [&](bool windowsAsked) {
        answer = windowsAsked;
        answerThread = QThread::currentThread();
    });
    ASSERT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(asked, (std::vector<std::vector<int32_t>>{{10, 11, 12}}));
    EXPECT_NE(closingThread.load(), QThread::currentThread());
    EXPECT_EQ(answerThread, QThread::currentThread());
}

TEST(AsyncWindowCloser, ADesktopThatTakesItsTimeDoesNotHoldTheGUIThread) {
    std::promise<void> release;
    std::shared_future<void> latch = release.get_future().share();
    AsyncWindowCloser closer([latch](const std::vector<int32_t>&) {
        latch.wait();
        return false;
    });
    std::optional<bool> answer;
    closer.closeWindowsOf({10}, [&](bool windowsAsked) { answer = windowsAsked; });
    bool tickRan = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { tickRan = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(testing::spinUntil([&] { return tickRan; }));
    // The optional keeps no answer yet apart from the false that arrives once the latch opens.
    EXPECT_FALSE(answer.has_value());

    release.set_value();
    ASSERT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
}

TEST(AsyncWindowCloser, AnAnswerDueAfterTheCloserIsGoneIsDropped) {
    std::promise<void> release;
    std::shared_future<void> latch = release.get_future().share();
    std::atomic<bool> started{false};
    auto closer = std::make_unique<AsyncWindowCloser>([&, latch](const std::vector<int32_t>&) {
        started = true;
        latch.wait();
        return true;
    });
    bool answered = false;
    closer->closeWindowsOf({10}, [&](bool) { answered = true; });
    // Waits until the call is under way; otherwise the closer could be destroyed with the request
    // still queued, which is a different case.
    ASSERT_TRUE(testing::spinUntil([&] { return started.load(); }));
    // Opened before the reset, so that the destructor cannot be held up by a call still waiting at
    // the latch.
    release.set_value();
    closer.reset();
    // Gives an answer already posted to this thread its chance to run; without this turn the check
    // below would pass merely because no event was delivered.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}

TEST(AsyncWindowCloser, ACloserThatThrowsAnswersThatNoWindowWasAskedAndIsLogged) {
    auto sink = std::make_shared<testing::RecordingLogSink>();
    // The lambda only throws, so its bool result has to be spelled out: it would be deduced as
    // void.
    AsyncWindowCloser closer(
        [](const std::vector<int32_t>&) -> bool { throw std::runtime_error("no X server"); },
        Logger(sink, "closers"));
    std::optional<bool> answer;
    closer.closeWindowsOf({10}, [&](bool windowsAsked) { answer = windowsAsked; });
    ASSERT_TRUE(testing::spinUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines.front().category, "closers");
}

}  // namespace
}  // namespace yipp
