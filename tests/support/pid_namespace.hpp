#pragma once

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace yipp::testing {

// Runs `scenario` as the first process of a pid namespace of its own, with a /proc of that
// namespace mounted in a mount namespace of its own: the only processes it lists are its own,
// and a pid is handed out again on demand. What it returns is "" when everything held, else what
// went wrong. Nothing where namespaces cannot be made here (they need root).
inline std::optional<std::string> inPidNamespace(const std::function<std::string()>& scenario) {
    constexpr int notPermitted = 77;
    int report[2];
    if (::pipe(report) != 0) return std::nullopt;
    const pid_t runner = ::fork();
    if (runner == 0) {
        ::close(report[0]);
        if (::unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) ::_exit(notPermitted);
        const pid_t first = ::fork();
        if (first == 0) {
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
                ::_exit(notPermitted);
            }
            const std::string failure = scenario();
            (void)!::write(report[1], failure.data(), failure.size());
            ::_exit(failure.empty() ? 0 : 1);
        }
        int status = 0;
        if (first < 0 || ::waitpid(first, &status, 0) != first) ::_exit(1);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    ::close(report[1]);
    std::string failure;
    char chunk[256];
    for (ssize_t got; (got = ::read(report[0], chunk, sizeof chunk)) > 0;) {
        failure.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(report[0]);
    int status = 0;
    if (runner < 0 || ::waitpid(runner, &status, 0) != runner) return "the runner was lost";
    if (WIFEXITED(status) && WEXITSTATUS(status) == notPermitted) return std::nullopt;
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && failure.empty())) {
        return "the scenario did not finish";
    }
    return failure;
}

// Makes the next process forked in the caller's pid namespace get `pid`, where it is free.
inline bool nextPidWillBe(pid_t pid) {
    std::ofstream lastPid("/proc/sys/kernel/ns_last_pid");
    lastPid << (pid - 1) << std::flush;
    return static_cast<bool>(lastPid);
}

}  // namespace yipp::testing
