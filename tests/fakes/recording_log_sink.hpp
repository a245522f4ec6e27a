/*
 * Stores log lines in arrival order as comparable values, so a test can check level, category and
 * text together.
 */
#pragma once

#include <string>
#include <vector>

#include "app/desktop/logger.hpp"

namespace yipp::testing {

// Keeps every log line for the test to read.
class RecordingLogSink : public LogSink {
public:
    struct Line {
        LogLevel level = LogLevel::info;
        std::string category;
        std::string message;
        bool operator==(const Line&) const = default;
    };

    std::vector<Line> lines;

    void write(LogLevel level, std::string_view category, std::string_view message) override {
        // Copies both views into strings, because the caller's text may be gone by the time the
        // test looks.
        lines.push_back({level, std::string(category), std::string(message)});
    }
};

}  // namespace yipp::testing
