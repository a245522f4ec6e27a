/*
 * Merges machine minutes, per-entity usage points and events into one CSV text. historyCSV walks
 * each list once and gives every entry to the line builder for its type. The three builders fill
 * the same 18 columns and leave those they do not use empty, so their runs of commas must change
 * together with the header. The lists must arrive in ascending time, because nothing here sorts
 * them.
 */
#include "core/history/history_csv.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <utility>

namespace yipp {

namespace {

constexpr std::string_view header =
    "time,type,name,key,cpu_mean_percent,cpu_peak_percent,memory_mean_bytes,memory_peak_bytes,"
    "event,resource,detail,machine_cpu_busy_percent,memory_pressure,strain,on_battery,"
    "disk_mean_bytes_per_second,disk_peak_bytes_per_second,machine_disk_bytes_per_second";

// The prefix keeps an app and a process with the same payload apart in the key column.
std::string keyText(const EntityKey& key) {
    return (key.isApp() ? "app:" : "process:") + key.payload();
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// Whole bytes per second.
std::string rate(double bytesPerSecond) {
    return std::to_string(std::llround(std::max(bytesPerSecond, 0.0)));
}

// Columns 9 to 15 belong to events and the machine, so eight commas lead from the peak memory to
// the mean disk rate; the closing comma leaves the machine's disk rate empty.
std::string usageLine(const HistoryPoint& point) {
    const HistoryUsage& usage = point.usage;
    return isoTime(point.start) + ",usage," + csvField(usage.displayName) + "," +
           csvField(keyText(usage.key)) + "," + number(usage.meanCpuPercent) + "," +
           number(usage.peakCpuPercent) + "," + std::to_string(usage.meanMemoryBytes) + "," +
           std::to_string(usage.peakMemoryBytes) + ",,,,,,,," + rate(usage.meanDiskBytesPerSecond) +
           "," + rate(usage.peakDiskBytesPerSecond) + ",";
}

std::string_view pressureText(MemoryPressure pressure) {
    switch (pressure) {
        case MemoryPressure::normal:
            return "normal";
        case MemoryPressure::warning:
            return "warning";
        case MemoryPressure::critical:
            return "critical";
    }
    return "normal";
}

// "cpu", "memory", "disk", or those strained joined by "+".
std::string strainText(const Strain& strain) {
    std::string text;
    for (const auto& [strained, name] :
         {std::pair{strain.cpu, "cpu"}, std::pair{strain.memory, "memory"},
          std::pair{strain.disk, "disk"}}) {
        if (!strained) continue;
        if (!text.empty()) text += '+';
        text += name;
    }
    return text;
}

// Ten commas lead from the type to column 12. The busy share is a fraction, so 0.25 is written as
// 25.00.
std::string machineLine(const HistoryMinute& minute) {
    return isoTime(minute.start) + ",machine,,,,,,,,,," + number(minute.cpuBusy * 100) + "," +
           std::string(pressureText(minute.memoryPressure)) + "," + strainText(minute.strain) +
           "," + (minute.onBattery ? "yes" : "no") + ",,," + rate(minute.diskBytesPerSecond);
}

std::string eventLine(const HistoryEvent& event) {
    return isoTime(event.time) + ",event," + csvField(event.displayName) + "," +
           (event.entity ? csvField(keyText(*event.entity)) : std::string()) + ",,,,," +
           std::string(toString(event.kind)) + "," +
           (event.resource ? std::string(toString(*event.resource)) : std::string()) + "," +
           csvField(event.detail) + ",,,,,,,";
}

}  // namespace

std::string isoTime(Date date) {
    // Rounds down, since a plain cast goes toward zero: half a second before 1970 gives 23:59:59
    // of the day before, not midnight.
    const auto seconds = static_cast<std::time_t>(std::floor(date.unixSeconds()));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

std::string csvField(std::string_view text) {
    std::string field(text);
    // Runs before the check for quoting, so the apostrophe ends up inside the quotes.
    if (!field.empty() && std::string_view("=+-@").find(field.front()) != std::string_view::npos) {
        field.insert(field.begin(), '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (const char c : field) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string historyCSV(const std::vector<HistoryMinute>& machine,
                       const std::vector<HistoryPoint>& points,
                       const std::vector<HistoryEvent>& events) {
    std::string csv(header);
    csv += "\r\n";
    auto point = points.begin();
    auto event = events.begin();
    // Strictly before: an event at exactly a minute's start waits until that minute's rows are
    // out. With a minute and a point at 60 and events at 30, 60 and 75, the rows are event 30,
    // machine 60, usage 60, event 60, event 75.
    const auto eventsBefore = [&](Date time) {
        for (; event != events.end() && event->time < time; ++event) {
            csv += eventLine(*event) + "\r\n";
        }
    };
    const auto pointsWhile = [&](const auto& keep) {
        for (; point != points.end() && keep(*point); ++point) {
            eventsBefore(point->start);
            csv += usageLine(*point) + "\r\n";
        }
    };
    for (const HistoryMinute& minute : machine) {
        // Points that precede this minute and had no machine row of their own go first.
        pointsWhile([&](const HistoryPoint& each) { return each.start < minute.start; });
        eventsBefore(minute.start);
        csv += machineLine(minute) + "\r\n";
        pointsWhile([&](const HistoryPoint& each) { return each.start == minute.start; });
    }
    // Points later than the last machine minute, or all of them when there is none.
    pointsWhile([](const HistoryPoint&) { return true; });
    for (; event != events.end(); ++event) csv += eventLine(*event) + "\r\n";
    return csv;
}

}  // namespace yipp
