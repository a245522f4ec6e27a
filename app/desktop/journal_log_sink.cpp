/*
 * Writes log entries as journald datagrams over a Unix socket, or as plain lines on stderr. The
 * socket is connected once, in the constructor; from then on a valid descriptor means the journal
 * is in use. Each entry is encoded into one datagram and sent under a mutex, and an entry that
 * cannot be sent is printed on stderr instead. makeSystemLogSink picks the sink once, by whether
 * that first connect worked.
 */
#include "app/desktop/journal_log_sink.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/common/enum_names.hpp"

namespace yipp {

namespace {

constexpr std::string_view identifier = "yippYippCPU";

// syslog priorities: 7 debug, 6 info, 3 error. Info comes first: it is what an unknown level
// reads as.
constexpr auto priorities =
    enumNames<LogLevel>({{LogLevel::info, "6"}, {LogLevel::debug, "7"}, {LogLevel::error, "3"}});

constexpr auto levelNames = enumNames<LogLevel>(
    {{LogLevel::info, "info"}, {LogLevel::debug, "debug"}, {LogLevel::error, "error"}});

// Appends one field. A plain value becomes `KEY=value` and a newline. A value with a newline in it
// would end early in that form, so its size is written ahead of it: "a\nb" gives the key, a
// newline, the bytes 3 0 0 0 0 0 0 0, the three characters and a closing newline.
void appendField(std::string& datagram, std::string_view key, std::string_view value) {
    datagram.append(key);
    if (value.find('\n') == std::string_view::npos) {
        datagram += '=';
        datagram.append(value);
    } else {
        datagram += '\n';
        uint64_t length = value.size();
        // Shifting puts the lowest byte first whatever the byte order of the host, as the format
        // demands.
        for (int byte = 0; byte < 8; ++byte)
            datagram += static_cast<char>((length >> (8 * byte)) & 0xFF);
        datagram.append(value);
    }
    datagram += '\n';
}

void writeStderrLine(LogLevel level, std::string_view category, std::string_view message) {
    const std::string_view levelName = levelNames.toString(level);
    // The views need not end in a null byte, so each is printed with its length as the precision.
    std::fprintf(stderr, "%.*s[%.*s] %.*s: %.*s\n", static_cast<int>(identifier.size()),
                 identifier.data(), static_cast<int>(category.size()), category.data(),
                 static_cast<int>(levelName.size()), levelName.data(),
                 static_cast<int>(message.size()), message.data());
}

}  // namespace

JournalLogSink::JournalLogSink(std::string socketPath) : socketPath_(std::move(socketPath)) {
    sockaddr_un address{};
    // A path that leaves no room for its null byte keeps `fd_` at -1, which counts as not
    // connected.
    if (socketPath_.size() >= sizeof(address.sun_path)) return;
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd_);
        // Back to -1, so that write() goes to stderr and the destructor does not close the
        // descriptor twice.
        fd_ = -1;
    }
}

JournalLogSink::~JournalLogSink() {
    if (fd_ >= 0) ::close(fd_);
}

std::string JournalLogSink::encode(LogLevel level, std::string_view category,
                                   std::string_view message) {
    std::string datagram;
    appendField(datagram, "MESSAGE", message);
    appendField(datagram, "PRIORITY", priorities.toString(level));
    appendField(datagram, "SYSLOG_IDENTIFIER", identifier);
    appendField(datagram, "YIPP_CATEGORY", category);
    return datagram;
}

void JournalLogSink::write(LogLevel level, std::string_view category, std::string_view message) {
    const std::string datagram = encode(level, category, message);
    std::lock_guard lock(mutex_);
    // MSG_NOSIGNAL turns a broken connection into an error return instead of a SIGPIPE.
    if (fd_ >= 0 && ::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL) >= 0) return;
    writeStderrLine(level, category, message);
}

void StderrLogSink::write(LogLevel level, std::string_view category, std::string_view message) {
    std::lock_guard lock(mutex_);
    writeStderrLine(level, category, message);
}

std::shared_ptr<LogSink> makeSystemLogSink() {
    auto journal = std::make_shared<JournalLogSink>();
    if (journal->isConnected()) return journal;
    return std::make_shared<StderrLogSink>();
}

}  // namespace yipp
