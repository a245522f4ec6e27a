/*
 * Sends real signals to real `sleep` children through a PosixSignaller whose signal system records
 * calls and wraps the Linux one. Each test starts a child, takes its identity and checks both the
 * result of the send and what became of the child. A signal may reach a process only if its start
 * ticks match the identity.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "core/actions/posix_signaller.hpp"
#include "core/platform/linux/linux_signal_system.hpp"
#include "core/platform/linux/process_start_reader.hpp"
#include "tests/fakes/fake_signal_system.hpp"

namespace yipp {
namespace {

// A real `sleep` child that is killed and reaped when the test ends, whatever happened.
class SleepingChild {
public:
    SleepingChild() {
        pid_ = fork();
        if (pid_ == 0) {
            execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers that the fork copied from the test process.
            _exit(127);
        }
    }
    ~SleepingChild() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and reap the same pid a second time.
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    int32_t pid() const { return pid_; }
    ProcessIdentity identity() const {
        // Start ticks fall back to 0 when /proc cannot be read, so a test that relies on them
        // checks for 0 first.
        return {pid_, 0, ProcessStartReader().startTicks(pid_).value_or(0)};
    }
    // The signal that ended the child; blocks until it has ended.
    int endingSignal() {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Once reaped, the pid may be given to another process, so the destructor must no longer
        // signal it.
        reaped_ = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }
    bool stillRunning() const { return waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

class PosixSignallerLiveTest : public ::testing::Test {
protected:
    // Must stay declared before signaller: members are initialised in declaration order and the
    // signaller is built from this pointer.
    std::shared_ptr<testing::FakeSignalSystem> system = [] {
        auto recording = std::make_shared<testing::FakeSignalSystem>();
        recording->inner = std::make_shared<LinuxSignalSystem>();
        return recording;
    }();
    PosixSignaller signaller{{}, system};
};

TEST_F(PosixSignallerLiveTest, TerminationAndKillSignalsEndTheChild) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SleepingChild child;
        ASSERT_GT(child.pid(), 0);
        const ProcessIdentity identity = child.identity();
        ASSERT_NE(identity.startTicks, 0u);
        EXPECT_TRUE(signaller.isAlive(child.pid()));
        EXPECT_EQ(signaller.send(signal, identity), SignalResult::sent());
        EXPECT_EQ(child.endingSignal(), signal);
        // True only because endingSignal() has reaped the child; until then a zombie would still
        // hold the pid.
        EXPECT_FALSE(signaller.isAlive(child.pid()));
        EXPECT_EQ(signaller.send(signal, identity), SignalResult::alreadyGone());
    }
}

TEST_F(PosixSignallerLiveTest, AProcessWithAnotherStartTimeIsLeftAlone) {
    SleepingChild child;
    ProcessIdentity reused = child.identity();
    reused.startTicks -= 1;  // an earlier process that held the same pid, one tick before
    EXPECT_EQ(signaller.send(SIGKILL, reused), SignalResult::alreadyGone());
    EXPECT_TRUE(child.stillRunning());
    EXPECT_EQ(std::count(system->calls.begin(), system->calls.end(), "pidfdSendSignal"), 0);
}

TEST_F(PosixSignallerLiveTest, WithoutPidfdTheCheckedKillStillWorks) {
    // Makes opening a pidfd fail as on a kernel that lacks the call, so the signaller has to check
    // the start ticks and signal by another route.
    system->openResult = -ENOSYS;
    SleepingChild child;
    ProcessIdentity reused = child.identity();
    reused.startTicks += 100;  // a later one, exactly a second (at 100 Hz) after
    EXPECT_EQ(signaller.send(SIGTERM, reused), SignalResult::alreadyGone());
    EXPECT_TRUE(child.stillRunning());
    EXPECT_EQ(signaller.send(SIGTERM, child.identity()), SignalResult::sent());
    EXPECT_EQ(child.endingSignal(), SIGTERM);
}

TEST_F(PosixSignallerLiveTest, NonPositivePidsMakeNoSystemCall) {
    for (const int32_t pid : {0, -1}) {
        // For kill(), pid 0 means the caller's whole process group and -1 every process it may
        // signal, so both are refused up front, with 22 (EINVAL).
        EXPECT_EQ(signaller.send(SIGKILL, {pid, 0}), SignalResult::failed(22));
        EXPECT_FALSE(signaller.isAlive(pid));
    }
    EXPECT_TRUE(system->calls.empty());
}

}  // namespace
}  // namespace yipp
