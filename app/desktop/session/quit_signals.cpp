#include "app/desktop/session/quit_signals.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace yipp {

namespace {

// A logout, a closed terminal and a Ctrl+C all end the app the orderly way.
constexpr int quitSignalNumbers[] = {SIGTERM, SIGINT, SIGHUP};

// The write end for the signal handler; one installation per process is all that is needed.
std::atomic<int> signalWriteFD{-1};

void onSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    const int fd = signalWriteFD.load();
    if (fd >= 0) (void)!::write(fd, &byte, 1);
    errno = saved;
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    signalWriteFD.store(fds_[1]);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignalNumbers) ::sigaction(number, &action, nullptr);
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::drain);
}

QuitSignals::~QuitSignals() {
    if (notifier_) {
        for (const int number : quitSignalNumbers) ::signal(number, SIG_DFL);
        signalWriteFD.store(-1);
    }
    notifier_.reset();
    for (int fd : fds_) {
        if (fd >= 0) ::close(fd);
    }
}

void QuitSignals::drain() {
    char byte = 0;
    while (::read(fds_[0], &byte, 1) == 1) emit quitRequested(static_cast<unsigned char>(byte));
}

}  // namespace yipp
