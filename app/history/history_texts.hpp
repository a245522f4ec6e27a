#pragma once

#include <QLocale>
#include <QString>

#include "core/history/history_records.hpp"

namespace yipp {

// The words of the history window: hover texts for marks and lines, table cells.
struct HistoryTexts {
    // "Tue 14:05" in the locale's short clock form, with the weekday when `withDay`.
    static QString time(Date date, const QLocale& locale, bool withDay);
    // "Barked at Firefox (CPU)", "The system stopped Firefox (kernel)", "Paused Firefox for
    // 15m", "Gave Firefox the Big bowl", "The computer woke up".
    static QString event(const HistoryEvent& event);
    // "Firefox: 120% CPU, peak 180%", "Firefox: 1.5 GB, peak 2 GB" or "Firefox: 180 MB/s,
    // peak 250 MB/s".
    static QString usage(const HistoryUsage& usage, Resource resource);
    // "All CPUs: 45% busy" for CPU, "All disks: 120 MB/s" for disk.
    static QString machine(const HistoryMinute& minute, Resource resource = Resource::cpu);
    // "1.25" core-hours, with two decimals below 10 and one above.
    static QString coreHours(double hours);
};

}  // namespace yipp
