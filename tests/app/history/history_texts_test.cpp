/*
 * Pins down the wording the history window uses for events, app usage and the machine's load. Both
 * tests build the values by hand, with no store or window, and compare the resulting text exactly.
 * A change of wording, rounding or unit therefore shows up here first.
 */
#include "app/history/history_texts.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

TEST(HistoryTexts, EveryKindOfEventIsTold) {
    const EntityKey firefox = EntityKey::app("org.mozilla.firefox");
    struct Case {
        HistoryEventKind kind;
        std::string detail;
        std::optional<Resource> resource;
        std::string text;
    };
    // The detail string is read differently by kind: a reason for a bark, a length or a mode for a
    // snooze or pause, on or off for yielding. A pause of "900" is in seconds and reads 15m, while
    // "untilResumed" is a word of its own. Sleep and wake leave out the app's name although the
    // loop passes one.
    const std::vector<Case> cases{
        {HistoryEventKind::bark, "strain", Resource::memory, "Barked at Firefox (memory)"},
        {HistoryEventKind::snooze, "oneHour", std::nullopt, "Snoozed Firefox (1 hour)"},
        {HistoryEventKind::ignore, "always", std::nullopt, "Ignored Firefox (always)"},
        {HistoryEventKind::quit, "", std::nullopt, "Asked Firefox to quit"},
        {HistoryEventKind::kill, "", std::nullopt, "Killed Firefox"},
        {HistoryEventKind::systemKill, "kernel", std::nullopt,
         "The system stopped Firefox to free memory (kernel)"},
        {HistoryEventKind::sleep, "", std::nullopt, "The computer went to sleep"},
        {HistoryEventKind::wake, "", std::nullopt, "The computer woke up"},
        {HistoryEventKind::pause, "900", std::nullopt, "Paused Firefox for 15m"},
        {HistoryEventKind::pause, "untilResumed", std::nullopt, "Paused Firefox until resumed"},
        {HistoryEventKind::resume, "", std::nullopt, "Resumed Firefox"},
        {HistoryEventKind::bowl, "big", std::nullopt, "Gave Firefox the Big bowl"},
        {HistoryEventKind::yield, "on", std::nullopt, "Firefox lets others go first"},
        {HistoryEventKind::yield, "off", std::nullopt, "Firefox no longer lets others go first"},
    };
    for (const Case& each : cases) {
        const HistoryEvent event{Date::fromUnix(0), each.kind,     firefox,
                                 "Firefox",         each.resource, each.detail};
        EXPECT_EQ(HistoryTexts::event(event).toStdString(), each.text);
    }
}

TEST(HistoryTexts, UsesAndTheMachineAreToldInTheirUnits) {
    // Memory is told in units of 1024 and disk in units of 1000. 3 << 29 is 1,610,612,736 bytes,
    // which reads 1.5 GB, and 1 << 31 reads 2 GB, while 180e6 bytes per second reads 180 MB/s. CPU
    // is a percentage of one core, so it may pass 100.
    const HistoryUsage firefox{EntityKey::app("org.mozilla.firefox"),
                               "Firefox",
                               120,
                               180,
                               uint64_t{3} << 29,
                               uint64_t{1} << 31,
                               180e6,
                               250e6};
    const std::pair<Resource, std::string> uses[] = {
        {Resource::cpu, "Firefox: 120% CPU, peak 180%"},
        {Resource::memory, "Firefox: 1.5 GB, peak 2 GB"},
        {Resource::disk, "Firefox: 180 MB/s, peak 250 MB/s"},
    };
    for (const auto& [resource, text] : uses) {
        EXPECT_EQ(HistoryTexts::usage(firefox, resource).toStdString(), text);
    }
    HistoryMinute minute;
    // The machine's CPU is a fraction from 0 to 1, unlike an app's, which is already a percentage.
    // Called without a resource, the machine's text is the one for the CPU.
    minute.cpuBusy = 0.45;
    minute.diskBytesPerSecond = 7.3e6;
    EXPECT_EQ(HistoryTexts::machine(minute).toStdString(), "All CPUs: 45% busy");
    EXPECT_EQ(HistoryTexts::machine(minute, Resource::disk).toStdString(), "All disks: 7.3 MB/s");
}

}  // namespace
}  // namespace yipp
