#pragma once

#include <mutex>
#include <string>

#include "app/desktop/logger.hpp"

namespace yipp {

// Sends entries to journald's native socket, tagged with the application's identifier and the
// component's category. Falls back to stderr when the journal cannot be reached.
class JournalLogSink : public LogSink {
public:
    explicit JournalLogSink(std::string socketPath = "/run/systemd/journal/socket");
    ~JournalLogSink() override;

    bool isConnected() const { return fd_ >= 0; }
    void write(LogLevel level, std::string_view category, std::string_view message) override;

    // One native-protocol datagram; values with a newline use the length-prefixed form.
    static std::string encode(LogLevel level, std::string_view category, std::string_view message);

private:
    std::mutex mutex_;
    int fd_ = -1;
    std::string socketPath_;
};

// Plain lines on stderr: "yippYippCPU[category] level: message".
class StderrLogSink : public LogSink {
public:
    void write(LogLevel level, std::string_view category, std::string_view message) override;

private:
    std::mutex mutex_;
};

}  // namespace yipp
