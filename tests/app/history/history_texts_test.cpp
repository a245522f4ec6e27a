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

}  // namespace
}  // namespace yipp
