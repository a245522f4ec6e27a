/*
 * Drives the history section through its named child widgets and checks the outcome in the
 * settings store, in a database file or in a fake store. A test that needs a writer puts its
 * address in the fixture's history pointer before calling services(), which copies that pointer
 * for the section. Writer results arrive later, so the tests spin the event loop until the
 * expected state shows.
 */
#include "app/settings/history_settings.hpp"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "tests/app/settings/settings_window_fixture.hpp"
#include "tests/core/platform/linux/fixture_tree.hpp"
#include "tests/fakes/fake_history_store.hpp"
#include "tests/support/event_loop.hpp"

namespace yipp {
namespace {

class HistorySettingsTest : public testing::SettingsWindowFixture {
protected:
    testing::FixtureTree folder;
};

TEST_F(HistorySettingsTest, KeepDaysFollowsTheStoreBothWays) {
    HistorySettings section(services());
    auto* days = child<QSpinBox>(section, "historyKeepDays");
    EXPECT_EQ(days->value(), 7);
    EXPECT_EQ(days->maximum(), 90);
    days->setValue(30);
    EXPECT_EQ(settings->historyKeepDays(), 30);
    settings->setHistoryKeepDays(3);
    EXPECT_EQ(days->value(), 3);
}

TEST_F(HistorySettingsTest, ClearingAsksFirstAndThenEmptiesTheHistory) {
    const auto file = folder.root() / "history.sqlite3";
    HistoryWriter writer(file, clock, clock);
    // Must be set before services() runs below. The writer is also declared ahead of the section,
    // so it is destroyed after it.
    history = &writer;
    HistoryMinute minute;
    // 1,700,000,040 is 60 times 28,333,334, so the start falls on a whole minute.
    minute.start = Date::fromUnix(1'700'000'040);
    writer.write(minute, {}, 7, start);
    HistorySettings section(services());
    child<QPushButton>(section, "clearHistory")->click();
    // The click only records a question: the fixture keeps the answer callback in pendingAnswer,
    // and the test has to call it with true to go on.
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].destructiveAction, "Clear");
    bool cleared = false;
    // Connected before the answer is given, so the signal cannot be missed. A failed clearing
    // leaves the flag false and the wait below fails.
    QObject::connect(&writer, &HistoryWriter::cleared, [&](bool ok) { cleared = ok; });
    pendingAnswer(true);
    ASSERT_TRUE(testing::spinUntil([&] { return cleared; }));
    // A second store opens the same file, so the check is on what was written to disk.
    HistoryStore reader(file);
    ASSERT_TRUE(reader.openForReading());
    EXPECT_TRUE(reader.machineMinutes(Date{0}, Date::distantFuture()).empty());
}

TEST_F(HistorySettingsTest, AStoppedHistoryGetsALine) {
    // sysfs refuses new folders, even for root, so this writer cannot create the place for its
    // file.
    HistoryWriter writer(std::filesystem::path("/sys/yippYippCPU-history-test/h.sqlite3"), clock,
                         clock);
    history = &writer;
    HistorySettings section(services());
    auto* status = child<QLabel>(section, "historyStatus");
    auto* retry = child<QPushButton>(section, "retryHistory");
    EXPECT_TRUE(status->isHidden());
    EXPECT_TRUE(retry->isHidden());
    writer.write(HistoryMinute{}, {}, 7, start);
    ASSERT_TRUE(testing::spinUntil([&] { return !status->isHidden(); }));
    EXPECT_EQ(status->text(),
              "History is paused: its folder cannot be written. The dog tries again every "
              "minute; watching goes on.");
    EXPECT_FALSE(retry->isHidden());

    const std::pair<std::optional<HistoryProblem>, QString> lines[] = {
        {HistoryProblem::full,
         "History is paused: the disk is full. The dog tries again every minute; watching goes "
         "on."},
        {HistoryProblem::inUse,
         "History is paused: the file is in use. The dog tries again every minute; watching "
         "goes on."},
        {std::nullopt, ""},
    };
    for (const auto& [problem, line] : lines) {
        EXPECT_EQ(HistorySettings::statusText(true, problem), line);
    }
    EXPECT_EQ(HistorySettings::statusText(false, std::nullopt),
              "History is off: there is no folder to keep it in.");
}

// The section's button, and showing the section, try again at once rather than at the minute.
TEST_F(HistorySettingsTest, TryAgainAndOpeningTheSectionRetryAtOnce) {
    // The test and each store the factory makes share this state, so the fault can be changed
    // after the writer has started.
    auto fake = std::make_shared<testing::FakeHistoryStore::State>();
    fake->failWith(HistoryProblem::full);
    HistoryWriter writer([fake] { return std::make_unique<testing::FakeHistoryStore>(fake); },
                         clock, clock, Logger(nullptr, "history"));
    history = &writer;
    writer.write(HistoryMinute{}, {}, 7, start);
    ASSERT_TRUE(testing::spinUntil([&] { return writer.problem().has_value(); }));
    HistorySettings section(services());
    auto* status = child<QLabel>(section, "historyStatus");

    section.show();
    writer.waitForWrites();
    EXPECT_EQ(fake->openCount(), 1) << "showing the section tried again";
    // Lifted only after the retry on showing has run, so the button's retry is the one that
    // succeeds. The manual clock never advances here, which rules out the minute's own retry.
    fake->failWith(std::nullopt);
    child<QPushButton>(section, "retryHistory")->click();
    ASSERT_TRUE(testing::spinUntil([&] { return status->isHidden(); }));
    // The minute that could not be written at first is kept and stored once.
    EXPECT_EQ(fake->minuteCount(), 1u);
    EXPECT_TRUE(child<QPushButton>(section, "retryHistory")->isHidden());
}

}  // namespace
}  // namespace yipp
