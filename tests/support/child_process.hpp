#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace yipp::testing {

// A forked child running `body`; it is killed and reaped when this goes out of scope.
// The child writes one byte to a pipe once it is ready, so the parent can wait for it.
class ChildProcess {
public:
    // `body` receives a callable that signals readiness; it must never return.
    explicit ChildProcess(const std::function<void(const std::function<void()>& ready)>& body) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int writeEnd = fds[1];
            body([writeEnd] {
                const char byte = 1;
                (void)!::write(writeEnd, &byte, 1);
            });
            ::_exit(0);
        }
        ::close(fds[1]);
        readFD_ = fds[0];
    }
    ~ChildProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (readFD_ >= 0) ::close(readFD_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool waitUntilReady() const {
        char byte = 0;
        return readFD_ >= 0 && ::read(readFD_, &byte, 1) == 1;
    }

private:
    pid_t pid_ = -1;
    int readFD_ = -1;
};

}  // namespace yipp::testing
