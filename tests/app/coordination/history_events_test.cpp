/*
 * Checks that a noted event is stamped with the clock's time and given the display name its entity
 * had in the last list seen. An entity missing from that list falls back to its key, and an event
 * without an entity gets an empty name.
 */
#include "app/coordination/history_events.hpp"

#include <gtest/gtest.h>

#include "tests/fakes/entity_builders.hpp"
#include "tests/fakes/manual_clock.hpp"

namespace yipp {
namespace {

TEST(HistoryEvents, NamesEachEventAsItsEntityWasLastSeen) {
    testing::ManualClock clock;
    std::vector<HistoryEvent> written;
    auto recorder = std::make_shared<HistoryRecorder>(
        [&](std::optional<HistoryMinute>, std::vector<HistoryEvent> events) {
            written.insert(written.end(), events.begin(), events.end());
        });
    HistoryEvents history(recorder, clock);
    std::vector<Entity> lastSeen{testing::appWithMembers("firefox", {10})};
    lastSeen[0].displayName = "Firefox";
    history.nameAsSeenIn(lastSeen);

    history.note(HistoryEventKind::quit, lastSeen[0].key);
    history.note(HistoryEventKind::snooze, EntityKey::app("gone"), "1h");
    history.note(HistoryEventKind::sleep, std::nullopt);
    // Noted events wait in the recorder; flushing passes them to the callback above, which fills
    // the vector checked below.
    recorder->flush();

    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].displayName, "Firefox");
    EXPECT_EQ(written[0].time, clock.now());
    EXPECT_EQ(written[1].displayName, "gone") << "an entity no longer listed goes by its key";
    EXPECT_EQ(written[1].detail, "1h");
    EXPECT_EQ(written[2].displayName, "");
}

}  // namespace
}  // namespace yipp
