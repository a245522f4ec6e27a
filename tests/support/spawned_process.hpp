#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace yipp::testing {

// A program started with DISPLAY set to the test's own server. Its stdout comes back through a
// pipe; stderr is dropped. It is killed and reaped when this goes out of scope.
class SpawnedProcess {
public:
    // `keepFD` stays open in the child (Xvfb writes its display number there).
    SpawnedProcess(const std::vector<std::string>& arguments, const std::string& display,
                   int keepFD = -1) {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> argumentList = arguments;
        std::vector<std::string> environment = environmentWith(display);
        if (keepFD >= 0) ::fcntl(keepFD, F_SETFD, 0);
        if (::posix_spawnp(&pid_, arguments[0].c_str(), &actions, nullptr,
                           pointers(argumentList).data(), pointers(environment).data()) != 0) {
            pid_ = -1;
        }
        if (keepFD >= 0) ::fcntl(keepFD, F_SETFD, FD_CLOEXEC);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = out[0];
    }
    ~SpawnedProcess() {
        if (pid_ > 0 && !exitStatus_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdout_ >= 0) ::close(stdout_);
    }
    SpawnedProcess(const SpawnedProcess&) = delete;
    SpawnedProcess& operator=(const SpawnedProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // Reads stdout until a line equal to `expected` arrives, the pipe closes or time runs out.
    bool waitForLine(const std::string& expected,
                     std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string buffer;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{stdout_, POLLIN, 0};
            if (::poll(&readable, 1, 20) <= 0) continue;
            char chunk[256];
            const ssize_t count = ::read(stdout_, chunk, sizeof chunk);
            if (count <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(count));
            for (std::size_t end; (end = buffer.find('\n')) != std::string::npos;
                 buffer.erase(0, end + 1)) {
                if (buffer.compare(0, end, expected) == 0 && end == expected.size()) return true;
            }
        }
        return false;
    }

    // The wait status once the process has ended, polling for at most `limit`.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!exitStatus_ && pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exitStatus_ = status;
            } else if (std::chrono::steady_clock::now() >= deadline) {
                break;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return exitStatus_;
    }

    // SIGTERM, then SIGKILL if it has not ended within a second.
    void stop() {
        if (pid_ <= 0 || exitStatus_) return;
        ::kill(pid_, SIGTERM);
        if (!waitForExit(std::chrono::seconds(1))) {
            ::kill(pid_, SIGKILL);
            waitForExit();
        }
    }

private:
    static std::vector<std::string> environmentWith(const std::string& display) {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*entry);
        }
        if (!display.empty()) environment.push_back("DISPLAY=" + display);
        return environment;
    }
    static std::vector<char*> pointers(std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (auto& text : strings) result.push_back(text.data());
        result.push_back(nullptr);
        return result;
    }

    pid_t pid_ = -1;
    int stdout_ = -1;
    std::optional<int> exitStatus_;
};

}  // namespace yipp::testing
