/*
 * Checks that historyCSV merges machine minutes, usage points and events into one table ordered by
 * time, and that csvField escapes single fields. The three kinds of row share one header and leave
 * the columns that don't apply to them empty. The expected text is compared whole, so column
 * order, number formats and CRLF line ends are all fixed here.
 */
#include "core/history/history_csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace yipp {
namespace {

const Date minute = Date::fromUnix(1'700'000'040);  // 2023-11-14T22:14:00Z

TEST(HistoryCSV, WritesTheMachineUsageAndEventsInTimeOrder) {
    const EntityKey browser = EntityKey::app("org.example.Browser.desktop");
    // The busy fraction is written as a percentage, so 0.255 becomes 25.50. The disk rate is
    // rounded to whole bytes, and the second minute, which gives none, shows 0.
    const std::vector<HistoryMinute> machine{
        {minute, 0.255, MemoryPressure::warning, Strain{true, false}, true, {}, 12'345'678.4},
        {minute.adding(60), 0.5, MemoryPressure::normal, Strain{true, true, true}, false, {}},
    };
    const std::vector<HistoryPoint> points{
        {minute, {browser, "Browser, Web", 120.5, 180, 2'000'000, 2'500'000, 180e6, 250e6}},
        {minute, {EntityKey::process("/usr/bin/tool"), "=tool", 3, 4.25, 100, 200}},
        {minute.adding(60), {browser, "Browser, Web", 10, 20, 1'000, 3'000, 0.6, 1024}},
    };
    // The first event lies one second before the first minute and so must lead the table, although
    // events are the last argument. At equal times the machine row comes before the usage rows.
    const std::vector<HistoryEvent> events{
        {minute.adding(-1), HistoryEventKind::wake, std::nullopt, "", std::nullopt, ""},
        {minute.adding(30), HistoryEventKind::bark, browser, "Browser, Web", Resource::disk,
         "strain"},
        {minute.adding(61), HistoryEventKind::systemKill, std::nullopt, "", std::nullopt,
         "say \"kernel\""},
    };
    // The disk's columns come last, so a reader of the columns before keeps its own.
    const std::string expected =
        "time,type,name,key,cpu_mean_percent,cpu_peak_percent,memory_mean_bytes,"
        "memory_peak_bytes,event,resource,detail,machine_cpu_busy_percent,memory_pressure,strain,"
        "on_battery,disk_mean_bytes_per_second,disk_peak_bytes_per_second,"
        "machine_disk_bytes_per_second\r\n"
        "2023-11-14T22:13:59Z,event,,,,,,,wake,,,,,,,,,\r\n"
        "2023-11-14T22:14:00Z,machine,,,,,,,,,,25.50,warning,memory,yes,,,12345678\r\n"
        "2023-11-14T22:14:00Z,usage,\"Browser, Web\",app:org.example.Browser.desktop,120.50,"
        "180.00,2000000,2500000,,,,,,,,180000000,250000000,\r\n"
        "2023-11-14T22:14:00Z,usage,'=tool,process:/usr/bin/tool,3.00,4.25,100,200,,,,,,,,0,0,"
        "\r\n"
        "2023-11-14T22:14:30Z,event,\"Browser, Web\",app:org.example.Browser.desktop,,,,,bark,"
        "disk,strain,,,,,,,\r\n"
        "2023-11-14T22:15:00Z,machine,,,,,,,,,,50.00,normal,cpu+memory+disk,no,,,0\r\n"
        "2023-11-14T22:15:00Z,usage,\"Browser, Web\",app:org.example.Browser.desktop,10.00,"
        "20.00,1000,3000,,,,,,,,1,1024,\r\n"
        "2023-11-14T22:15:01Z,event,,,,,,,systemKill,,\"say \"\"kernel\"\"\",,,,,,,\r\n";
    EXPECT_EQ(historyCSV(machine, points, events), expected);
}

// Strain holds memory before CPU, but the text names CPU first: {true, true, false} is written as
// "cpu+memory".
TEST(HistoryCSV, NamesEachStrainAndTheirMixes) {
    const std::pair<Strain, std::string> cases[] = {
        {Strain{}, ""},
        {Strain{false, false, true}, "disk"},
        {Strain{true, false, true}, "memory+disk"},
        {Strain{false, true, true}, "cpu+disk"},
        {Strain{true, true, false}, "cpu+memory"},
    };
    for (const auto& [strain, text] : cases) {
        const std::string csv =
            historyCSV({{minute, 0, MemoryPressure::normal, strain, false, {}}}, {}, {});
        // The neighbouring fields are part of the search, so the strain field must match as a
        // whole; with no strain the text sought is ",normal,,no,".
        EXPECT_NE(csv.find(",normal," + text + ",no,"), std::string::npos) << text << "\n" << csv;
    }
}

// Every row has the header's number of fields, whatever kind of event it tells.
TEST(HistoryCSV, EveryKindOfEventHasItsRow) {
    const EntityKey app = EntityKey::app("org.example.App.desktop");
    std::vector<HistoryEvent> events;
    for (const HistoryEventKind kind : allHistoryEventKinds) {
        events.push_back(HistoryEvent{minute, kind, app, "App", std::nullopt, "detail"});
    }
    const std::string csv = historyCSV({}, {}, events);
    std::vector<std::string> lines;
    // Each row, the last included, ends in CRLF, so the loop collects them all; adding 2 steps
    // over both characters.
    for (std::size_t start = 0, end = 0; (end = csv.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(csv.substr(start, end - start));
    }
    // The extra 1 is the header, which is why event i is found at lines[i + 1] below.
    ASSERT_EQ(lines.size(), 1 + allHistoryEventKinds.size());
    // Counting commas gives the number of fields only because no value in this test contains a
    // comma.
    const auto fields = [](const std::string& line) {
        return std::count(line.begin(), line.end(), ',') + 1;
    };
    for (std::size_t i = 0; i < allHistoryEventKinds.size(); ++i) {
        const std::string kind(toString(allHistoryEventKinds[i]));
        EXPECT_EQ(lines[i + 1], "2023-11-14T22:14:00Z,event,App,app:org.example.App.desktop,,,,," +
                                    kind + ",,detail,,,,,,,");
        EXPECT_EQ(fields(lines[i + 1]), fields(lines[0])) << kind;
        // The written name must also lead back to the same kind.
        EXPECT_EQ(historyEventKindFromString(kind), allHistoryEventKinds[i]);
    }
}

// A leading =, +, - or @ gets an apostrophe, which keeps spreadsheets from reading the field as a
// formula. The apostrophe goes inside the quotes, so "-x,y" is prefixed first and then quoted for
// its comma. Inner quotes are doubled, and an empty text stays empty without quotes.
TEST(HistoryCSV, QuotesOnlyWhatNeedsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"+1", "'+1"},
        {"-x,y", "\"'-x,y\""},
        {"@home", "'@home"},
        {"", ""},
    };
    for (const auto& [text, field] : cases) EXPECT_EQ(csvField(text), field) << text;
}

}  // namespace
}  // namespace yipp
