/*
 * Takes one forked child through running, zombie and reaped, and checks what LinuxPidFateSource
 * reports for its pid at each stage.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/platform/linux/linux_pid_fate_source.hpp"
#include "core/platform/linux/process_start_reader.hpp"
#include "tests/support/child_process.hpp"

namespace yipp {
namespace {

TEST(LinuxPidFateSource, ARealChildRunsThenIsAZombieThenIsGone) {
    LinuxPidFateSource source;
    const pid_t child = ::fork();
    if (child == 0) {
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    const PidNow running = source.now(child);
    EXPECT_EQ(running.fate, PidFate::running);
    EXPECT_EQ(running.startTicks, ProcessStartReader().startTicks(child));

    ASSERT_EQ(::kill(child, SIGKILL), 0);
    // Waited for without reaping: the child stays a zombie.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(source.now(child).fate, PidFate::going);

    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // Reaping has freed the pid, so the answer equals a default PidNow; nothing is carried over
    // from the earlier queries.
    EXPECT_EQ(source.now(child), PidNow{});
}

}  // namespace
}  // namespace yipp
