#pragma once

#include <cmath>
#include <filesystem>

#include "app/history/history_window.hpp"
#include "core/history/history_store.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/manual_clock.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp::testing {

inline const EntityKey fixtureBrowser = EntityKey::app("org.example.Browser.desktop");
inline const EntityKey fixtureEditor = EntityKey::app("org.example.Editor.desktop");
inline const EntityKey fixtureBuild = EntityKey::process("/usr/bin/make");

// A history file in a throwaway folder and a clock standing at the end of what it holds.
struct HistoryFixture {
    // Members are initialised in the order they are declared, so the folder must stay above the
    // path that is built from its root.
    FixtureTree folder;
    std::filesystem::path file = folder.root() / "history.sqlite3";
    ManualClock clock;

    // The sum is a whole number of minutes, 2023-11-15 01:14:00 UTC, so the minutes written before
    // it start at second 0; the last one starts at 01:13:00.
    HistoryFixture() { clock.date = Date::fromUnix(1'700'000'040 + 3 * 3600); }

    HistoryWindowServices services(int cores = 4) {
        return HistoryWindowServices{.file = file, .clock = clock, .cores = cores};
    }

    // The last `minutes` minutes before the clock: the browser busy all along with a burst in
    // the middle, the build in the last quarter writing to the disk, the editor quiet; strain
    // during the burst, the disk strained while the build writes hardest.
    void writeDay(int minutes) {
        HistoryStore store(file);
        store.openForWriting();
        const Date end = clock.now();
        for (int i = minutes; i > 0; --i) {
            const Date start = end.adding(-60.0 * i);
            const double phase = static_cast<double>(minutes - i) / minutes;
            const bool burst = phase > 0.45 && phase < 0.55;
            const bool building = phase > 0.75;
            const bool writing = phase > 0.85 && phase < 0.95;
            const double buildDisk = writing ? 120e6 : 15e6;  // bytes per second
            HistoryMinute minute{start,
                                 0.2 + (burst ? 0.6 : 0.1 * std::sin(i / 7.0)),
                                 MemoryPressure::normal,
                                 Strain{burst, burst, writing},
                                 false,
                                 {},
                                 (building ? buildDisk : 0) + 2e6};
            const double browserCpu = burst ? 250 : 40 + 20 * std::sin(i / 11.0);
            const uint64_t browserMemory = static_cast<uint64_t>(
                (burst ? 3.5 : 1.8 + 0.3 * std::sin(i / 30.0)) * 1024 * 1024 * 1024);
            minute.usage.push_back(HistoryUsage{fixtureBrowser, "Browser", browserCpu,
                                                browserCpu * 1.3, browserMemory,
                                                browserMemory + 50'000'000, 1'024'000, 4'096'000});
            if (building) {
                minute.usage.push_back(HistoryUsage{fixtureBuild, "make", 180, 200, 900'000'000,
                                                    1'000'000'000, buildDisk, buildDisk * 1.5});
            }
            minute.usage.push_back(
                HistoryUsage{fixtureEditor, "Editor", 5, 12, 400'000'000, 420'000'000});
            std::vector<HistoryEvent> events;
            if (i == minutes / 2) {
                events.push_back(HistoryEvent{start.adding(20), HistoryEventKind::bark,
                                              fixtureBrowser, "Browser", Resource::cpu, "strain"});
                events.push_back(HistoryEvent{start.adding(40), HistoryEventKind::snooze,
                                              fixtureBrowser, "Browser", std::nullopt, "oneHour"});
            }
            if (i == minutes / 5) {
                events.push_back(HistoryEvent{start.adding(10), HistoryEventKind::systemKill,
                                              fixtureBuild, "make", std::nullopt, "kernel"});
            }
            store.write(minute, events);
        }
    }
};

// Does `action` and waits until the window has read what it shows.
inline bool loadsAfter(HistoryWindow& window, const std::function<void()>& action) {
    bool loaded = false;
    const auto connection =
        QObject::connect(&window, &HistoryWindow::loaded, [&] { loaded = true; });
    action();
    const bool done = spinUntil([&] { return loaded; });
    QObject::disconnect(connection);
    return done;
}

}  // namespace yipp::testing
