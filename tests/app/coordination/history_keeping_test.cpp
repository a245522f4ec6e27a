/*
 * Runs the recorder, the writer and a real SQLite file together, as HistoryKeeping wires them. An
 * event noted on the recorder must be in the file once finish() returns, and a keeping without a
 * file must report its trouble through the logger it was given.
 */
#include "app/coordination/history_keeping.hpp"

#include <gtest/gtest.h>

#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/in_memory_defaults_store.hpp"
#include "tests/fakes/manual_clock.hpp"
#include "tests/fakes/recording_log_sink.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

// The recorder hands its events to a real writer and file; finishing writes what is under way.
TEST(HistoryKeeping, WhatTheRecorderGathersReachesTheFileByTheWritersThread) {
    testing::ManualClock clock;
    testing::FixtureTree folder;
    const std::filesystem::path file = folder.root() / "history.sqlite3";
    auto settings =
        std::make_shared<SettingsStore>(std::make_shared<InMemoryDefaultsStore>(), clock.now());
    auto log = std::make_shared<testing::RecordingLogSink>();
    HistoryKeeping keeping(file, settings, clock, clock, Logger(log, "history"));

    keeping.recorder()->note(
        HistoryEvent{clock.now(), HistoryEventKind::sleep, std::nullopt, "", std::nullopt, ""});
    // Must come before the file is read: until then the event may still be in the recorder or on
    // its way to the writer's thread.
    keeping.finish();

    HistoryStore reader(file);
    reader.openForReading();
    // The window reaches a minute to either side of the manual clock, which stamped the event and
    // has not moved since.
    const auto events = reader.events(clock.now().adding(-60), clock.now().adding(60));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, HistoryEventKind::sleep);
    EXPECT_TRUE(log->lines.empty());
}

// The writer's troubles reach the log the keeping was given.
TEST(HistoryKeeping, NowhereToKeepHistoryIsLoggedOnce) {
    testing::ManualClock clock;
    auto settings =
        std::make_shared<SettingsStore>(std::make_shared<InMemoryDefaultsStore>(), clock.now());
    auto log = std::make_shared<testing::RecordingLogSink>();
    HistoryKeeping keeping(std::nullopt, settings, clock, clock, Logger(log, "history"));
    keeping.recorder()->note(
        HistoryEvent{clock.now(), HistoryEventKind::wake, std::nullopt, "", std::nullopt, ""});
    keeping.finish();
    // The error may reach the log only through the event loop, after finish() has returned, so the
    // test keeps the loop running until a line appears.
    ASSERT_TRUE(testing::spinUntil([&] { return !log->lines.empty(); }));
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0].level, LogLevel::error) << log->lines[0].message;
}

}  // namespace
}  // namespace yipp
