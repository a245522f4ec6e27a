/*
 * Checks the CSV export, which merges usage points and events into one table by time and escapes
 * text for both CSV readers and spreadsheets.
 */
#include "core/history/history_csv.hpp"

#include <gtest/gtest.h>

namespace yipp {
namespace {

const Date minute = Date::fromUnix(1'700'000'040);  // 2023-11-14T22:14:00Z

TEST(HistoryCSV, WritesUsageAndEventsInTimeOrder) {
    const EntityKey browser = EntityKey::app("org.example.Browser.desktop");
    const std::vector<HistoryPoint> points{
        {minute, {browser, "Browser, Web", 120.5, 180, 2'000'000, 2'500'000}},
        {minute, {EntityKey::process("/usr/bin/tool"), "=tool", 3, 4.25, 100, 200}},
        {minute.adding(60), {browser, "Browser, Web", 10, 20, 1'000, 3'000}},
    };
    // The times fall before, between and after the points at 0 and 60 seconds, so the rows must be
    // interleaved, not appended. Each row has all eleven columns, with those that do not apply
    // left empty, and ends in CRLF, the last one too.
    const std::vector<HistoryEvent> events{
        {minute.adding(-1), HistoryEventKind::wake, std::nullopt, "", std::nullopt, ""},
        {minute.adding(30), HistoryEventKind::bark, browser, "Browser, Web", Resource::cpu,
         "strain"},
        {minute.adding(61), HistoryEventKind::systemKill, std::nullopt, "", std::nullopt,
         "say \"kernel\""},
    };
    const std::string expected =
        "time,type,name,key,cpu_mean_percent,cpu_peak_percent,memory_mean_bytes,"
        "memory_peak_bytes,event,resource,detail\r\n"
        "2023-11-14T22:13:59Z,event,,,,,,,wake,,\r\n"
        "2023-11-14T22:14:00Z,usage,\"Browser, Web\",app:org.example.Browser.desktop,120.50,"
        "180.00,2000000,2500000,,,\r\n"
        "2023-11-14T22:14:00Z,usage,'=tool,process:/usr/bin/tool,3.00,4.25,100,200,,,\r\n"
        "2023-11-14T22:14:30Z,event,\"Browser, Web\",app:org.example.Browser.desktop,,,,,bark,"
        "cpu,strain\r\n"
        "2023-11-14T22:15:00Z,usage,\"Browser, Web\",app:org.example.Browser.desktop,10.00,"
        "20.00,1000,3000,,,\r\n"
        "2023-11-14T22:15:01Z,event,,,,,,,systemKill,,\"say \"\"kernel\"\"\"\r\n";
    EXPECT_EQ(historyCSV(points, events), expected);
}

TEST(HistoryCSV, QuotesOnlyWhatNeedsIt) {
    // A leading =, +, - or @ gets an apostrophe so that a spreadsheet does not take the text for a
    // formula. It is added before quoting and so lands inside the quotes: -x,y becomes "'-x,y".
    // Quotes within a quoted field are doubled.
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
