/*
 * Checks how SettingsStore loads its fields from a key-value store, keeps them within bounds,
 * saves changes and tells observers. Each load() builds a new SettingsStore over the same
 * in-memory defaults, much like a restart of the program, so what one store saves the next can
 * read. plant and stored go around the SettingsStore to set or look at the raw values. Loading
 * forgives bad values, field by field, and writes nothing back. A setter saves and reports a real
 * change, and when the save fails the old value stays.
 */
#include "core/settings/settings_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "tests/fakes/in_memory_defaults_store.hpp"

namespace yipp {
namespace {

using Data = InMemoryDefaultsStore::Data;
using Value = InMemoryDefaultsStore::Value;

// The moment of loading in these tests. Stored dates use the same seconds, so 800000000 in the
// JSON below is exactly this moment.
constexpr Date now{800'000'000};
const EntityKey safari = EntityKey::app("com.apple.Safari");
const EntityKey tool = EntityKey::process("/usr/bin/tool");

class SettingsStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<InMemoryDefaultsStore> defaults = std::make_shared<InMemoryDefaultsStore>();

    SettingsStore load() { return SettingsStore(defaults, now); }
    // Stores the value under the type it holds, which matters because many tests check what
    // loading does with a wrong type.
    void plant(const std::string& key, const Value& value) {
        std::visit([&](const auto& held) { put(key, held); }, value);
    }
    std::optional<Value> stored(const std::string& key) const { return defaults->value(key); }

private:
    // One overload per type in Value. visit passes the exact type, so a bool goes to setBoolean
    // and is not turned into an integer on the way.
    void put(const std::string& key, int64_t value) { defaults->setInteger(key, value); }
    void put(const std::string& key, double value) { defaults->setNumber(key, value); }
    void put(const std::string& key, const std::string& value) { defaults->setText(key, value); }
    void put(const std::string& key, bool value) { defaults->setBoolean(key, value); }
    void put(const std::string& key, const Data& value) { defaults->setData(key, value.bytes); }
};

TEST_F(SettingsStoreTest, AnEmptyStoreGivesTheDefaultsAndWritesNothing) {
    const SettingsStore store = load();
    EXPECT_EQ(store.limitsSetting(), LimitsSetting::preset(Sensitivity::balanced));
    EXPECT_EQ(store.rowsShown(), 5);
    EXPECT_EQ(store.skinID(), "symbol");
    EXPECT_FALSE(store.soundMuted());
    EXPECT_EQ(store.pollInterval(), 5.0);
    EXPECT_TRUE(store.ignoreList().empty());
    EXPECT_TRUE(store.snoozes().empty());
    EXPECT_TRUE(store.bowls().empty());
    EXPECT_FALSE(store.pausedUntil().has_value());
    // An empty result means the key was never written: using a default does not save it.
    EXPECT_FALSE(stored("pausedUntil").has_value());
    EXPECT_FALSE(stored("rowsShown").has_value());
}

TEST_F(SettingsStoreTest, RowsShownLoadsClampedAndFallsBackWhenNotAnInteger) {
    // Whole numbers are clamped to 3..10, so 12 gives 10 and -5 gives 3. A double counts if it is
    // whole: 7.0 is 7, but 7.5 is not rounded and gives the default 5. 1e300 doesn't fit an
    // int64_t and also gives 5, whereas the smallest int64_t is a real integer and clamps to 3.
    const std::pair<Value, int64_t> cases[] = {
        {int64_t{12}, 10},
        {int64_t{1}, 3},
        {int64_t{-5}, 3},
        {int64_t{7}, 7},
        {7.0, 7},
        {7.5, 5},
        {std::string("7"), 5},
        {true, 5},
        {Data{"7"}, 5},
        {std::numeric_limits<int64_t>::min(), 3},
        {1e300, 5},
    };
    for (const auto& [value, expected] : cases) {
        plant("rowsShown", value);
        // The index names the type that was planted, which is enough to find the failing case.
        EXPECT_EQ(load().rowsShown(), expected) << value.index();
    }
}

TEST_F(SettingsStoreTest, PollIntervalSnapsToTheNearestChoiceWithTiesGoingDown) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The choices are 2, 5, 10 and 30. 20 lies 10 away from both 10 and 30 and goes down to 10;
    // 3.5 and 7.5 are ties as well. Zero, negative and non-finite values are not snapped but give
    // the default 5: 0.1 becomes 2, while 0.0 becomes 5.
    const std::pair<Value, double> cases[] = {
        {20.0, 10}, {25.0, 30},    {0.0, 5},  {-3.0, 5},       {std::string("fast"), 5},
        {3.5, 2},   {7.5, 5},      {0.1, 2},  {1000.0, 30},    {int64_t{10}, 10},
        {nan, 5},   {infinity, 5}, {true, 5}, {Data{"10"}, 5}, {6.0, 5},
    };
    for (const auto& [value, expected] : cases) {
        plant("pollInterval", value);
        EXPECT_EQ(load().pollInterval(), expected);
    }
}

TEST_F(SettingsStoreTest, HistorySettingsLoadWithinTheirBoundsAndSaveAsGiven) {
    const SettingsStore fresh = load();
    EXPECT_EQ(fresh.historyKeepDays(), 7);
    EXPECT_EQ(fresh.historyMinute(), 60.0);
    // Days are clamped to 1..90: 0 gives 1 and 365 gives 90. Text gives the default 7, and a whole
    // double is accepted.
    const std::pair<Value, int64_t> days[] = {
        {int64_t{30}, 30}, {int64_t{0}, 1}, {int64_t{365}, 90}, {std::string("9"), 7}, {2.0, 2},
    };
    for (const auto& [value, expected] : days) {
        plant("historyKeepDays", value);
        EXPECT_EQ(load().historyKeepDays(), expected) << value.index();
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Unlike the days, minutes out of range are not moved to the nearest bound: 0.5 goes all the
    // way back to the default 60.
    const std::pair<Value, double> minutes[] = {
        {2.0, 2}, {int64_t{5}, 5}, {0.5, 60}, {600.0, 60}, {nan, 60}, {std::string("2"), 60},
    };
    for (const auto& [value, expected] : minutes) {
        plant("historyMinute", value);
        EXPECT_EQ(load().historyMinute(), expected) << value.index();
    }

    SettingsStore store = load();
    // The setter applies the same upper bound before saving, so 90 is stored and not 200.
    store.setHistoryKeepDays(200);
    EXPECT_EQ(stored("historyKeepDays"), Value(int64_t{90}));
    store.setHistoryMinute(3);
    EXPECT_EQ(stored("historyMinute"), Value(3.0));
}

TEST_F(SettingsStoreTest, SkinAndMuteFallBackWhenOfAnotherType) {
    plant("skinID", std::string("pixel"));
    plant("soundMuted", true);
    EXPECT_EQ(load().skinID(), "pixel");
    EXPECT_TRUE(load().soundMuted());
    // Types are not converted into each other: the number 3 is no skin name, and the text "true"
    // is no boolean.
    plant("skinID", int64_t{3});
    plant("soundMuted", std::string("true"));
    EXPECT_EQ(load().skinID(), "symbol");
    EXPECT_FALSE(load().soundMuted());
}

TEST_F(SettingsStoreTest, TrayInkLoadsItsThreeWordsElseAutomaticAndSavesAsAWord) {
    EXPECT_EQ(load().trayInk(), TrayInkChoice::automatic) << "missing";
    // The words must match exactly, upper and lower case included, so "Dark" is as unknown as
    // "black".
    const std::vector<std::pair<Value, TrayInkChoice>> cases{
        {std::string("light"), TrayInkChoice::light},
        {std::string("dark"), TrayInkChoice::dark},
        {std::string("automatic"), TrayInkChoice::automatic},
        {std::string("Dark"), TrayInkChoice::automatic},
        {std::string("black"), TrayInkChoice::automatic},
        {std::string(""), TrayInkChoice::automatic},
        {int64_t{1}, TrayInkChoice::automatic},
        {true, TrayInkChoice::automatic},
    };
    for (const auto& [planted, expected] : cases) {
        plant("trayInk", planted);
        EXPECT_EQ(load().trayInk(), expected);
    }
    SettingsStore store = load();
    store.setTrayInk(TrayInkChoice::dark);
    EXPECT_EQ(stored("trayInk"), Value(std::string("dark")));
    EXPECT_EQ(load().trayInk(), TrayInkChoice::dark);
}

TEST_F(SettingsStoreTest, BarkNotificationsAreOffUnlessStoredAsABooleanTrue) {
    EXPECT_FALSE(load().barkNotifications()) << "missing";
    // Just the boolean true turns this on; the integer 1 and the text "yes" leave it off.
    const std::vector<std::pair<Value, bool>> cases{
        {true, true},        {false, false}, {std::string("yes"), false},
        {int64_t{1}, false}, {2.5, false},
    };
    for (const auto& [planted, expected] : cases) {
        plant("barkNotifications", planted);
        EXPECT_EQ(load().barkNotifications(), expected);
    }
    SettingsStore store = load();
    store.setBarkNotifications(true);
    EXPECT_EQ(stored("barkNotifications"), Value(true));
    EXPECT_TRUE(load().barkNotifications());
}

TEST_F(SettingsStoreTest, LimitsSettingDecodesItsJSONOrFallsBackToBalanced) {
    const LimitsSetting balanced = LimitsSetting::preset(Sensitivity::balanced);
    // The setting is an object that names its case, with the value under "_0". Level 4 is
    // paranoid, while 5 and the text "4" are no level. Broken JSON, bytes that are not UTF-8 and
    // empty data fall back too. The same JSON stored as text instead of data is not even decoded.
    const std::pair<Value, LimitsSetting> cases[] = {
        {Data{R"({"preset":{"_0":4}})"}, LimitsSetting::preset(Sensitivity::paranoid)},
        {Data{R"({"custom":{"_0":{"cpu":{"threshold":80,"window":60},)"
              R"("memory":{"threshold":0.3,"window":90}}}})"},
         LimitsSetting::custom(Limits({80, 60}, {0.3, 90}))},
        {Data{R"({"preset":{"_0":2},"custom":{"_0":{}}})"}, balanced},
        {Data{R"({"preset":{"_0":5}})"}, balanced},
        {Data{R"({"preset":{"_0":"4"}})"}, balanced},
        {Data{R"({})"}, balanced},
        {Data{R"({"preset":)"}, balanced},
        {Data{"\xff\xfe"}, balanced},
        {Data{""}, balanced},
        {std::string(R"({"preset":{"_0":4}})"), balanced},  // text, not data
        {int64_t{4}, balanced},
    };
    for (const auto& [value, expected] : cases) {
        plant("limitsSetting", value);
        EXPECT_EQ(load().limitsSetting(), expected);
    }
}

TEST_F(SettingsStoreTest, CollectionsDecodeWholeOrNotAtAll) {
    const std::string safariJSON = R"({"app":{"bundleID":"com.apple.Safari"}})";
    const std::string toolJSON = R"({"process":{"path":"/usr/bin/tool"}})";
    // The raw JSON for the three keys, then how many entries of each must be there after loading.
    struct Case {
        std::string ignoreList, snoozes, bowls;
        std::size_t ignored, snoozed, fed;
    };
    // Snoozes and bowls are flat lists in which a key is followed by its value. In the first row
    // Safari stands twice in the ignore list and counts once, and tool's snooze ended a second
    // before now, which leaves 2, 1 and 2. In the other rows a single bad element, such as {}, a
    // key without a value or the unknown bowl "giant", empties the whole collection, good entries
    // included.
    const Case cases[] = {
        {"[" + safariJSON + "," + toolJSON + "," + safariJSON + "]",
         "[" + safariJSON + ",800000100.5," + toolJSON + ",799999999]",
         "[" + safariJSON + ",\"huge\"," + toolJSON + ",\"bottomless\"]", 2, 1, 2},
        {"[" + safariJSON + ",{}]", "[" + safariJSON + "]", "[" + safariJSON + ",\"giant\"]", 0, 0,
         0},
        {safariJSON, "[" + safariJSON + ",\"tomorrow\"]", "[" + safariJSON + ",2]", 0, 0, 0},
        {"null", "{}", "[1,\"big\"]", 0, 0, 0},
    };
    for (const Case& c : cases) {
        plant("ignoreList", Data{c.ignoreList});
        plant("snoozes", Data{c.snoozes});
        plant("bowls", Data{c.bowls});
        const SettingsStore store = load();
        EXPECT_EQ(store.ignoreList().size(), c.ignored) << c.ignoreList;
        EXPECT_EQ(store.snoozes().size(), c.snoozed) << c.snoozes;
        EXPECT_EQ(store.bowls().size(), c.fed) << c.bowls;
    }
}

TEST_F(SettingsStoreTest, SnoozesThatEndedWhileNotRunningAreGoneAfterLoading) {
    // A snooze that ends exactly now has ended, so a is dropped like the long past c, while b has
    // half a second left.
    plant("snoozes", Data{R"([{"app":{"bundleID":"a"}},800000000,)"
                          R"({"app":{"bundleID":"b"}},800000000.5,)"
                          R"({"app":{"bundleID":"c"}},-1e9])"});
    const SettingsStore store = load();
    ASSERT_EQ(store.snoozes().size(), 1u);
    EXPECT_EQ(store.snoozes().at(EntityKey::app("b")), Date{800'000'000.5});
}

TEST_F(SettingsStoreTest, APauseLoadsEvenWhenExpiredAndLoadingLeavesItAsStored) {
    // A pause is a bare JSON number. 1.5 is long past but still loads, unlike an ended snooze.
    // 1e400 is too large for a double, and 4.0 is stored as a number and not as data, so neither
    // gives a pause.
    const std::pair<Value, std::optional<Date>> cases[] = {
        {Data{"800000600"}, Date{800'000'600}}, {Data{"1.5"}, Date{1.5}},
        {Data{"null"}, std::nullopt},           {Data{"\"soon\""}, std::nullopt},
        {Data{"1e400"}, std::nullopt},          {4.0, std::nullopt},
    };
    for (const auto& [value, expected] : cases) {
        plant("pausedUntil", value);
        const SettingsStore store = load();
        EXPECT_EQ(store.pausedUntil(), expected);
        EXPECT_EQ(stored("pausedUntil"), value) << "loading writes nothing back";
    }
    plant("pausedUntil", Data{"1.5"});
    // The ended pause is still held, but isPaused compares it with the time given.
    EXPECT_FALSE(load().isPaused(now));
}

TEST_F(SettingsStoreTest, OneBadKeyLeavesTheOthersLoadingNormally) {
    // None of these values is the field's default, so a field that fell back can be told from one
    // that loaded.
    const std::vector<std::pair<std::string, Value>> good{
        {"limitsSetting", Data{R"({"preset":{"_0":0}})"}},
        {"rowsShown", int64_t{8}},
        {"skinID", std::string("pixel")},
        {"soundMuted", true},
        {"pollInterval", 30.0},
        {"ignoreList", Data{R"([{"app":{"bundleID":"a"}}])"}},
        {"snoozes", Data{R"([{"app":{"bundleID":"a"}},900000000])"}},
        {"bowls", Data{R"([{"app":{"bundleID":"a"}},"big"])"}},
        {"pausedUntil", Data{"900000000"}},
    };
    // One flag per key, in the same order as good, so that index broken means the same field in
    // both.
    const auto fingerprint = [](const SettingsStore& store) {
        return std::vector<bool>{store.limitsSetting() == LimitsSetting::preset(Sensitivity::chill),
                                 store.rowsShown() == 8,
                                 store.skinID() == "pixel",
                                 store.soundMuted(),
                                 store.pollInterval() == 30,
                                 store.ignoreList().size() == 1,
                                 store.snoozes().size() == 1,
                                 store.bowls().size() == 1,
                                 store.pausedUntil().has_value()};
    };
    for (std::size_t broken = 0; broken < good.size(); ++broken) {
        // All keys are planted again each round, which repairs the one broken in the round before.
        for (const auto& [key, value] : good) plant(key, value);
        // This is wrong for all nine keys: the plain ones hold another type than data, and for the
        // rest it is not valid JSON.
        plant(good[broken].first, Data{"{corrupt"});
        std::vector<bool> expected(good.size(), true);
        expected[broken] = false;
        EXPECT_EQ(fingerprint(load()), expected) << good[broken].first;
    }
}

TEST_F(SettingsStoreTest, WritesEachFieldInItsStoredForm) {
    SettingsStore store = load();
    store.setRowsShown(1);
    // The setter clamps too, so the value held and the value stored are both 3.
    EXPECT_EQ(store.rowsShown(), 3);
    EXPECT_EQ(stored("rowsShown"), Value(int64_t{3}));
    store.setRowsShown(99);
    EXPECT_EQ(stored("rowsShown"), Value(int64_t{10}));
    // The setter takes 7 as it is. Snapping belongs to loading, where 7 would become 5.
    store.setPollInterval(7);
    EXPECT_EQ(store.pollInterval(), 7.0);
    EXPECT_EQ(stored("pollInterval"), Value(7.0));
    store.setSkinID("pixel");
    EXPECT_EQ(stored("skinID"), Value(std::string("pixel")));
    store.setSoundMuted(true);
    EXPECT_EQ(stored("soundMuted"), Value(true));
    store.setLimitsSetting(LimitsSetting::preset(Sensitivity::alert));
    // These checks compare the exact bytes. The format must stay as it is, or settings saved
    // earlier would no longer load.
    EXPECT_EQ(stored("limitsSetting"), Value(Data{R"({"preset":{"_0":3}})"}));
    store.alwaysIgnore(safari);
    EXPECT_EQ(stored("ignoreList"), Value(Data{R"([{"app":{"bundleID":"com.apple.Safari"}}])"}));
    // The quarter second survives, as dates are stored as seconds with a fraction.
    store.snooze(tool, Date{800'000'900.25});
    EXPECT_EQ(stored("snoozes"),
              Value(Data{R"([{"process":{"path":"/usr/bin/tool"}},800000900.25])"}));
    store.setBowl(Bowl::huge, safari);
    EXPECT_EQ(stored("bowls"), Value(Data{R"([{"app":{"bundleID":"com.apple.Safari"}},"huge"])"}));
    // A pause that is already over is saved like any other; the setter does not compare it with
    // the time.
    store.setPausedUntil(Date{12.5});
    EXPECT_EQ(stored("pausedUntil"), Value(Data{"12.5"}));
}

TEST_F(SettingsStoreTest, WhatCannotBeEncodedRemovesItsKey) {
    SettingsStore store = load();
    store.setLimitsSetting(LimitsSetting::preset(Sensitivity::chill));
    ASSERT_TRUE(stored("limitsSetting").has_value());
    // JSON has no way to write infinity. Removing the key keeps the chill preset saved before from
    // coming back at the next load as if it were still the choice.
    store.setLimitsSetting(
        LimitsSetting::custom(Limits({std::numeric_limits<double>::infinity(), 60}, {0.1, 60})));
    EXPECT_FALSE(stored("limitsSetting").has_value());
    store.setPausedUntil(Date{std::numeric_limits<double>::quiet_NaN()});
    EXPECT_FALSE(stored("pausedUntil").has_value());
}

TEST_F(SettingsStoreTest, APathThatIsNotUTF8DoesNotCostTheRestOfTheList) {
    SettingsStore store = load();
    store.alwaysIgnore(safari);
    // The byte e9 followed by a slash is not valid UTF-8, which JSON text must be. As a collection
    // loads whole or not at all, writing it raw could cost Safari its entry as well.
    store.alwaysIgnore(EntityKey::process("/opt/caf\xe9/run"));
    EXPECT_EQ(load().ignoreList().size(), 2u);
    EXPECT_TRUE(load().ignoreList().contains(safari));
}

TEST_F(SettingsStoreTest, EverythingWrittenLoadsBackEqual) {
    SettingsStore store = load();
    // The values are chosen to come through loading unchanged: 9 rows are within bounds, 10 is one
    // of the poll choices, and the snooze ends after now and so isn't dropped. The fraction .125
    // is exact in binary, so the dates can be compared for equality.
    store.setLimitsSetting(LimitsSetting::custom(Limits({90, 45}, {0.12, 240})));
    store.setRowsShown(9);
    store.setSkinID("pixel");
    store.setSoundMuted(true);
    store.setPollInterval(10);
    store.alwaysIgnore(safari);
    store.alwaysIgnore(tool);
    store.snooze(safari, now.adding(100.125));
    store.setBowl(Bowl::bottomless, tool);
    store.setPausedUntil(now.adding(60));
    const SettingsStore reloaded = load();
    EXPECT_EQ(reloaded.limitsSetting(), store.limitsSetting());
    EXPECT_EQ(reloaded.rowsShown(), 9);
    EXPECT_EQ(reloaded.skinID(), "pixel");
    EXPECT_TRUE(reloaded.soundMuted());
    EXPECT_EQ(reloaded.pollInterval(), 10.0);
    EXPECT_EQ(reloaded.ignoreList(), store.ignoreList());
    EXPECT_EQ(reloaded.snoozes(), store.snoozes());
    EXPECT_EQ(reloaded.bowls(), store.bowls());
    EXPECT_EQ(reloaded.pausedUntil(), store.pausedUntil());
}

TEST_F(SettingsStoreTest, ObserversHearOnlyRealChanges) {
    SettingsStore store = load();
    std::vector<SettingsField> heard;
    const auto token = store.addObserver([&](SettingsField field) { heard.push_back(field); });
    store.setRowsShown(5);                 // unchanged
    store.setRowsShown(2);                 // becomes 3
    store.setRowsShown(1);                 // still 3
    store.setSkinID("symbol");             // unchanged
    store.setBowl(Bowl::regular, safari);  // no entry either way
    store.setBowl(Bowl::big, safari);
    store.setBowl(Bowl::big, safari);
    store.cancelSnooze(safari);  // nothing to cancel
    store.snooze(safari, now.adding(60));
    store.pruneExpired(now);  // nothing ended
    store.alwaysIgnore(tool);
    store.alwaysIgnore(tool);
    store.setPausedUntil(std::nullopt);
    store.setPollInterval(10);
    // Five changes are heard: rows from 5 to 3, the big bowl, the snooze, the ignored tool and the
    // poll interval. What counts is the value after clamping, so setting 1 row after 2 is no
    // change.
    EXPECT_EQ(heard, (std::vector<SettingsField>{SettingsField::rowsShown, SettingsField::bowls,
                                                 SettingsField::snoozes, SettingsField::ignoreList,
                                                 SettingsField::pollInterval}));
    store.removeObserver(token);
    store.setSoundMuted(true);
    EXPECT_EQ(heard.size(), 5u);
}

TEST_F(SettingsStoreTest, SettingAnUnchangedValueWritesNothing) {
    SettingsStore store = load();
    store.setRowsShown(7);
    store.alwaysIgnore(tool);
    store.setBowl(Bowl::huge, tool);
    // Counted after the three real changes, so any later write shows up as a difference.
    const std::size_t before = defaults->writeCount();
    store.setRowsShown(7);
    store.setRowsShown(5 + 2);
    // Setting a default that was never stored is no change either, so its key stays absent.
    store.setSkinID(SettingsStore::defaultSkinID);
    store.setSoundMuted(false);
    store.setPollInterval(SettingsStore::defaultPollInterval);
    store.setLimitsSetting(LimitsSetting());
    store.alwaysIgnore(tool);
    store.removeFromIgnoreList(safari);
    store.setBowl(Bowl::huge, tool);
    store.cancelSnooze(safari);
    store.setPausedUntil(std::nullopt);
    store.pruneExpired(now);
    EXPECT_EQ(defaults->writeCount(), before);
}

TEST_F(SettingsStoreTest, LoadingAFullStoreWritesNothing) {
    {
        // The scope ends the first store before the second one loads, so nothing but the saved
        // values is shared.
        SettingsStore first = load();
        first.setRowsShown(7);
        first.setSoundMuted(true);
        first.snooze(safari, now.adding(600));
        first.setPausedUntil(now.adding(-60));  // ended while the program was not running
        first.setBowl(Bowl::huge, tool);
    }
    const std::size_t before = defaults->writeCount();
    const SettingsStore reloaded = load();
    // Shows that the values were really read, as an empty store would give 5 rows and also write
    // nothing.
    EXPECT_EQ(reloaded.rowsShown(), 7);
    EXPECT_EQ(defaults->writeCount(), before);
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsTheStoredValueAndTellsObservers) {
    SettingsStore store = load();
    std::vector<SettingsField> heard;
    const auto token = store.addObserver([&](SettingsField field) { heard.push_back(field); });
    // From here the defaults refuse to save, so each setter below has to give up its new value.
    defaults->setFailing(true);
    store.setSoundMuted(true);
    store.alwaysIgnore(tool);
    store.setPausedUntil(now.adding(60));
    EXPECT_FALSE(store.soundMuted()) << "what is shown is what is stored";
    EXPECT_TRUE(store.ignoreList().empty());
    EXPECT_FALSE(store.pausedUntil().has_value());
    EXPECT_TRUE(store.saveFailed());
    // Observers are told although the values are still the old ones. A control that already shows
    // the new state can then go back to what is stored.
    EXPECT_EQ(heard,
              (std::vector<SettingsField>{SettingsField::soundMuted, SettingsField::ignoreList,
                                          SettingsField::pausedUntil}));

    defaults->setFailing(false);
    heard.clear();
    // The failed attempt left the value at false, so the same call is a real change again and gets
    // saved.
    store.setSoundMuted(true);
    EXPECT_TRUE(store.soundMuted());
    EXPECT_FALSE(store.saveFailed()) << "a save that works clears the failure";
    EXPECT_EQ(stored("soundMuted"), Value(true));
    EXPECT_EQ(heard, (std::vector<SettingsField>{SettingsField::soundMuted}));
    store.removeObserver(token);
}

TEST_F(SettingsStoreTest, BowlsScaleOnlyTheirAppsMemoryLimit) {
    SettingsStore store = load();
    store.setBowl(Bowl::huge, safari);
    EXPECT_EQ(store.bowl(safari), Bowl::huge);
    EXPECT_EQ(store.bowl(tool), Bowl::regular);
    EXPECT_DOUBLE_EQ(store.limits(safari).memory.threshold, 0.30);
    // The bowl leaves the CPU limit alone, and tool, which has no bowl, gets the general limits.
    EXPECT_EQ(store.limits(safari).cpu, store.limits().cpu);
    EXPECT_EQ(store.limits(tool), store.limits());
    // regular is the state without an entry, so setting it removes Safari's. The list is then
    // stored as empty and its key stays.
    store.setBowl(Bowl::regular, safari);
    EXPECT_FALSE(store.bowls().contains(safari));
    EXPECT_EQ(stored("bowls"), Value(Data{"[]"}));
}

TEST_F(SettingsStoreTest, MutingFollowsTheIgnoreListAndRunningSnoozes) {
    SettingsStore store = load();
    store.alwaysIgnore(safari);
    EXPECT_TRUE(store.isMuted(safari, now));
    // An end in the past is accepted. isMuted compares the end with the time it is given, so a
    // correct answer does not depend on pruneExpired having run.
    store.snooze(tool, now.adding(-1));
    EXPECT_FALSE(store.isMuted(tool, now));  // ended a second ago, not yet pruned
    store.snooze(tool, now.adding(30));      // replaces the earlier end
    EXPECT_TRUE(store.isMuted(tool, now));
    // At the very second a snooze ends, the app is no longer muted.
    EXPECT_FALSE(store.isMuted(tool, now.adding(30)));
    store.cancelSnooze(tool);
    EXPECT_FALSE(store.isMuted(tool, now));
    // The ignore list and the snoozes are kept apart, so taking Safari off the first leaves its
    // snooze running.
    store.snooze(safari, now.adding(30));
    store.removeFromIgnoreList(safari);
    EXPECT_TRUE(store.snoozes().contains(safari));
    EXPECT_EQ(stored("ignoreList"), Value(Data{"[]"}));
}

TEST_F(SettingsStoreTest, AlwaysIgnoreLeavesASnoozeAlone) {
    SettingsStore store = load();
    store.snooze(safari, now.adding(30));
    store.alwaysIgnore(safari);
    // The snooze still holds its end, so it applies again if the app is taken off the ignore list
    // before then.
    EXPECT_EQ(store.snoozes().at(safari), now.adding(30));
}

TEST_F(SettingsStoreTest, PruneExpiredDropsEndedSnoozesAndAnEndedPause) {
    SettingsStore store = load();
    // The end equals now, which already counts as over; tool's snooze has a second left and stays.
    store.snooze(safari, now);
    store.snooze(tool, now.adding(1));
    store.setPausedUntil(now);
    EXPECT_FALSE(store.isPaused(now));
    EXPECT_TRUE(store.isPaused(now.adding(-1)));
    store.pruneExpired(now);
    EXPECT_EQ(store.snoozes().size(), 1u);
    EXPECT_TRUE(store.snoozes().contains(tool));
    EXPECT_FALSE(store.pausedUntil().has_value());
    // A pause that was cleared is stored as JSON null and its key remains; loading reads null as
    // no pause.
    EXPECT_EQ(stored("pausedUntil"), Value(Data{"null"}));
    // A pause that is still running must survive the same call.
    store.setPausedUntil(now.adding(60));
    store.pruneExpired(now);
    EXPECT_TRUE(store.isPaused(now));
}

}  // namespace
}  // namespace yipp
