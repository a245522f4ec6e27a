#include "core/platform/linux/kernel_log_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/kills/oom_parsers.hpp"

namespace yipp {

namespace {

// The kernel writes each kill twice (a summary, then "Killed process"); once is enough.
void addOnce(std::vector<AnnouncedKill>& kills, AnnouncedKill kill) {
    const bool known = std::any_of(kills.begin(), kills.end(),
                                   [&](const AnnouncedKill& k) { return k.pid == kill.pid; });
    if (!known) kills.push_back(std::move(kill));
}

}  // namespace

KernelLogReader::KernelLogReader(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // What was logged before the dog started is no news.
    if (fd_ >= 0) ::lseek(fd_, 0, SEEK_END);
}

KernelLogReader::~KernelLogReader() {
    if (fd_ >= 0) ::close(fd_);
}

std::vector<AnnouncedKill> KernelLogReader::kills() {
    std::vector<AnnouncedKill> kills;
    if (fd_ < 0) return kills;
    // One record per read from /dev/kmsg; a plain file gives many lines at once.
    std::array<char, 8192> buffer{};
    constexpr int maxReads = 4096;  // the log holds far fewer records between two ticks
    for (int read = 0; read < maxReads; ++read) {
        const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
        if (got < 0 && errno == EPIPE) continue;  // overwritten before it was read: skip on
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        partial_.append(buffer.data(), static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (auto end = partial_.find('\n'); end != std::string::npos;
             end = partial_.find('\n', start)) {
            const std::string_view line(partial_.data() + start, end - start);
            if (auto kill = procfs::parseKernelOomKill(line)) addOnce(kills, std::move(*kill));
            start = end + 1;
        }
        partial_.erase(0, start);
        // kmsg continuation lines (" SUBSYSTEM=…") come within a record and end with it.
    }
    return kills;
}

}  // namespace yipp
