/*
 * Checks how the signaller makes sure that a pid still belongs to the process that was seen before
 * it signals it. The fake system records each call by name and gives the scripted answers, so the
 * tests compare the order of the calls as well as the result. Quitting an app takes another way:
 * the pids go to a handler, which answers through a callback.
 */
#include "core/actions/posix_signaller.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <optional>

#include "tests/fakes/fake_signal_system.hpp"

namespace yipp {
namespace {

using Calls = std::vector<std::string>;

// The fields are the pid, the wall-clock start in microseconds and the kernel's start ticks.
constexpr ProcessIdentity seen{42, 1'700'000'000'000'000ULL, 123'456};

class PosixSignallerTest : public ::testing::Test {
protected:
    // The test and the signaller share this object, so answers scripted after construction still
    // take effect. It must be declared before signaller, which is built from it.
    std::shared_ptr<testing::FakeSignalSystem> system =
        std::make_shared<testing::FakeSignalSystem>();
    std::vector<std::vector<int32_t>> handled;
    bool appAnswers = true;
    // The handler answers before it returns, which lets the quitApp helper below hand back the
    // answer directly.
    PosixSignaller signaller{[this](std::vector<int32_t> pids, auto done) {
                                 handled.push_back(std::move(pids));
                                 done(appAnswers);
                             },
                             system};

    // What quitApp answered, if it did.
    static std::optional<bool> quitApp(ProcessSignaller& signaller, std::vector<int32_t> pids) {
        std::optional<bool> answer;
        // The answer is captured by reference, so the callback has to run before the helper
        // returns. No answer at all would show as an empty optional, which differs from false.
        signaller.quitApp(std::move(pids), [&](bool delivered) { answer = delivered; });
        return answer;
    }

    // By default the start time matches, and tests about reused pids change it.
    void SetUp() override { system->start = seen.startTicks; }
};

TEST_F(PosixSignallerTest, SignalsThroughThePidfdAfterCheckingTheStartTime) {
    EXPECT_EQ(signaller.send(SIGTERM, seen), SignalResult::sent());
    // The descriptor is opened before the start time is read. It stays bound to one process, so
    // the pid cannot pass to another between the check and the signal.
    EXPECT_EQ(system->calls,
              (Calls{"pidfdOpen", "startTicks", "pidfdSendSignal", "closeDescriptor"}));
}

TEST_F(PosixSignallerTest, AReusedPidIsAlreadyGoneAndNotSignalled) {
    for (const std::optional<uint64_t> start :
         {std::optional<uint64_t>(seen.startTicks + 1'000), std::optional<uint64_t>()}) {
        system->calls.clear();
        system->start.emplace(start);  // an unreadable start stays scripted, not delegated
        EXPECT_EQ(signaller.send(SIGKILL, seen), SignalResult::alreadyGone());
        // A refused signal still has to close the descriptor, or each refusal would leak one.
        EXPECT_EQ(system->calls, (Calls{"pidfdOpen", "startTicks", "closeDescriptor"}));
    }
}

TEST_F(PosixSignallerTest, OnlyTheExactStartTicksCount) {
    // A process that took the pid one tick, or exactly one second (100 ticks), later or earlier.
    for (const uint64_t start :
         {seen.startTicks + 1, seen.startTicks - 1, seen.startTicks + 100, seen.startTicks - 100}) {
        system->calls.clear();
        system->start = start;
        EXPECT_EQ(signaller.send(SIGKILL, seen), SignalResult::alreadyGone()) << start;
        EXPECT_EQ(system->calls, (Calls{"pidfdOpen", "startTicks", "closeDescriptor"}));
    }
    // The wall-clock start plays no part: only the kernel's ticks identify the process.
    ProcessIdentity steppedClock = seen;
    // The wall clock is moved by one hour, 3,600,000,000 microseconds.
    steppedClock.startMicros += 3'600'000'000ULL;
    system->start = seen.startTicks;
    EXPECT_EQ(signaller.send(SIGTERM, steppedClock), SignalResult::sent());
}

TEST_F(PosixSignallerTest, MapsSystemErrorsToResults) {
    struct Case {
        std::optional<int> openResult;
        std::optional<int> sendResult;
        SignalResult expected;
    };
    // The system's calls return negative errno values, while failed carries the positive number.
    // EPERM means notAllowed only when it comes from sending; from opening it leads to the
    // fallback tested below. Running out of descriptors, EMFILE, does not lead there.
    const Case cases[] = {
        {std::nullopt, -EPERM, SignalResult::notAllowed()},
        {std::nullopt, -ESRCH, SignalResult::alreadyGone()},
        {std::nullopt, -EINVAL, SignalResult::failed(EINVAL)},
        {-ESRCH, std::nullopt, SignalResult::alreadyGone()},
        {-EMFILE, std::nullopt, SignalResult::failed(EMFILE)},
    };
    for (const Case& c : cases) {
        system->openResult = c.openResult;
        system->sendResult = c.sendResult;
        EXPECT_EQ(signaller.send(SIGTERM, seen), c.expected) << toString(c.expected);
    }
}

TEST_F(PosixSignallerTest, WithoutPidfdChecksTheStartTimeThenKills) {
    // ENOSYS comes from a kernel without the call and EPERM can come from a sandbox that blocks
    // it. Both fall back to kill, with the start time still checked first and no descriptor to
    // close.
    for (const int unavailable : {-ENOSYS, -EPERM}) {
        system->calls.clear();
        system->openResult = unavailable;
        system->killResult = -EPERM;
        EXPECT_EQ(signaller.send(SIGTERM, seen), SignalResult::notAllowed());
        EXPECT_EQ(system->calls, (Calls{"pidfdOpen", "startTicks", "kill"}));
    }
    system->calls.clear();
    // The open still answers -EPERM from the last round, so this is the fallback too, and a wrong
    // start must stop it before kill.
    system->start = seen.startTicks + 5;
    EXPECT_EQ(signaller.send(SIGTERM, seen), SignalResult::alreadyGone());
    EXPECT_EQ(system->calls, (Calls{"pidfdOpen", "startTicks"}));
}

TEST_F(PosixSignallerTest, NonPositivePidsAreRefusedWithoutAnySystemCall) {
    // To kill, 0 means the caller's own process group, -1 every process it may signal and -42 the
    // group 42, so these must never reach it.
    for (const int32_t pid : {0, -1, -42}) {
        // On Linux 22 is EINVAL.
        EXPECT_EQ(signaller.send(SIGKILL, {pid, seen.startMicros, seen.startTicks}),
                  SignalResult::failed(22));
        EXPECT_FALSE(signaller.isAlive(pid));
        // The callback runs even when no pid is left to ask about.
        EXPECT_EQ(quitApp(signaller, {pid}), false);
    }
    EXPECT_TRUE(system->calls.empty());
    EXPECT_TRUE(handled.empty());
}

TEST_F(PosixSignallerTest, IsAliveCountsAProcessOfAnotherUser) {
    // EPERM proves that the process exists, since a missing one gives ESRCH.
    const std::pair<int, bool> cases[] = {{0, true}, {-EPERM, true}, {-ESRCH, false}};
    for (const auto& [killResult, alive] : cases) {
        system->killResult = killResult;
        EXPECT_EQ(signaller.isAlive(42), alive);
    }
}

TEST_F(PosixSignallerTest, QuitAppAsksTheHandlerOnceForAllPidsAndAMissingHandlerMeansNoApp) {
    // The 0 and the -1 are dropped, and the two valid pids reach the handler in a single call.
    EXPECT_EQ(quitApp(signaller, {42, 0, 44, -1}), true);
    appAnswers = false;
    EXPECT_EQ(quitApp(signaller, {43}), false);
    EXPECT_EQ(handled, (std::vector<std::vector<int32_t>>{{42, 44}, {43}}));
    // An empty handler must not be called; the answer is false at once.
    PosixSignaller headless({}, system);
    EXPECT_EQ(quitApp(headless, {42}), false);
}

}  // namespace
}  // namespace yipp
