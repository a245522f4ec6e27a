#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "app/desktop/log_text.hpp"

namespace yipp {

enum class LogLevel { debug, info, error };

// Where log lines end up: journald, stderr, or a test's list.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view category, std::string_view message) = 0;
};

// One component's log channel ("coordinator", "sound", …).
class Logger {
public:
    Logger(std::shared_ptr<LogSink> sink, std::string category)
        : sink_(std::move(sink)), category_(std::move(category)) {}

    void debug(std::string_view message) const { write(LogLevel::debug, message); }
    void info(std::string_view message) const { write(LogLevel::info, message); }
    void error(std::string_view message) const { write(LogLevel::error, message); }

private:
    // Every line is made safe here, whatever names it holds.
    void write(LogLevel level, std::string_view message) const {
        if (sink_) sink_->write(level, category_, safeLogText(message));
    }

    std::shared_ptr<LogSink> sink_;
    std::string category_;
};

// journald through its native socket when it runs, else stderr.
std::shared_ptr<LogSink> makeSystemLogSink();

}  // namespace yipp
