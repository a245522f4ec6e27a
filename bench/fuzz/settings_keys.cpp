// Loads the settings from a store whose keys hold fuzzed values of fuzzed types, then
// checks what every load must guarantee and that everything written back loads back equal.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/settings/settings_store.hpp"
#include "tests/fakes/in_memory_defaults_store.hpp"

namespace {

using yipp::Date;
using yipp::InMemoryDefaultsStore;
using yipp::SettingsStore;

// The order matters to saved inputs: every key draws from the same byte stream, so moving or
// inserting a key changes what an old input plants in the ones after it.
constexpr std::array<const char*, 12> keys{
    "limitsSetting", "rowsShown", "skinID",      "soundMuted",      "pollInterval",  "ignoreList",
    "snoozes",       "bowls",     "pausedUntil", "historyKeepDays", "historyMinute", "trayInk"};

// Writes to the in-memory store always succeed, so their answers are not looked at.
void plant(FuzzedDataProvider& input, InMemoryDefaultsStore& store, const std::string& key) {
    // The type is drawn without regard to the key, so rowsShown may hold text or soundMuted a
    // number. Once the input runs out, each draw yields the low end of its range: an empty input
    // gives every key case 0 with the smallest int64_t.
    switch (input.ConsumeIntegralInRange<int>(0, 5)) {
        case 0:
            store.setInteger(key, input.ConsumeIntegral<int64_t>());
            break;
        case 1:
            // This draw stays between the lowest and the largest double, so it plants neither NaN
            // nor infinity.
            store.setNumber(key, input.ConsumeFloatingPoint<double>());
            break;
        case 2:
            // 256 is an upper bound; a backslash followed by another character ends the string
            // sooner, leaving bytes for later keys.
            store.setText(key, input.ConsumeRandomLengthString(256));
            break;
        case 3:
            store.setBoolean(key, input.ConsumeBool());
            break;
        case 4:
            store.setData(key, input.ConsumeRandomLengthString(4096));
            break;
        default:
            break;  // absent
    }
}

// Unlike assert, the trap stays in builds that define NDEBUG, and the fuzzer reports it as a
// crash.
void require(bool condition) {
    if (!condition) __builtin_trap();
}

void checkLoaded(const SettingsStore& store, Date now) {
    require(store.rowsShown() >= SettingsStore::rowsShownRange.lower &&
            store.rowsShown() <= SettingsStore::rowsShownRange.upper);
    // Being between the smallest and largest choice is not enough; the value must equal one of
    // them.
    require(std::find(SettingsStore::pollIntervalChoices.begin(),
                      SettingsStore::pollIntervalChoices.end(),
                      store.pollInterval()) != SettingsStore::pollIntervalChoices.end());
    require(store.historyKeepDays() >= SettingsStore::historyKeepDaysRange.lower &&
            store.historyKeepDays() <= SettingsStore::historyKeepDaysRange.upper);
    // The comparison is strict: with now at 100, a snooze until 100 must already be gone after
    // loading.
    for (const auto& [key, until] : store.snoozes()) require(until > now);
}

// Writes every field back through its setter and loads a second store from the result.
void checkRoundTrip(const std::shared_ptr<InMemoryDefaultsStore>& defaults, Date now) {
    SettingsStore store(defaults, now);
    store.setLimitsSetting(store.limitsSetting());
    store.setRowsShown(store.rowsShown());
    store.setSkinID(store.skinID());
    store.setSoundMuted(store.soundMuted());
    store.setPollInterval(store.pollInterval());
    store.setIgnoreList(store.ignoreList());
    store.setSnoozes(store.snoozes());
    store.setBowls(store.bowls());
    store.setHistoryKeepDays(store.historyKeepDays());
    store.setHistoryMinute(store.historyMinute());
    store.setTrayInk(store.trayInk());
    // Built after the last setter and with the same now, so no snooze can expire between the two
    // loads.
    const SettingsStore reloaded(defaults, now);
    require(reloaded.rowsShown() == store.rowsShown());
    require(reloaded.skinID() == store.skinID());
    require(reloaded.soundMuted() == store.soundMuted());
    require(reloaded.pollInterval() == store.pollInterval());
    require(reloaded.snoozes() == store.snoozes());
    require(reloaded.bowls() == store.bowls());
    // No call above sets pausedUntil, so this compares two loads of the stored value.
    require(reloaded.pausedUntil() == store.pausedUntil());
    require(reloaded.historyKeepDays() == store.historyKeepDays());
    require(reloaded.historyMinute() == store.historyMinute());
    require(reloaded.trayInk() == store.trayInk());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const Date now{input.ConsumeFloatingPointInRange<double>(-1e12, 1e12)};
    auto defaults = std::make_shared<InMemoryDefaultsStore>();
    for (const char* key : keys) plant(input, *defaults, key);

    SettingsStore store(defaults, now);
    checkLoaded(store, now);
    for (const yipp::EntityKey& key : store.ignoreList()) {
        require(store.isMuted(key, now));
        (void)store.limits(key);
    }
    store.pruneExpired(now);
    // Reads as an implication: a paused store must have an end time, while an unpaused one may or
    // may not.
    require(!store.isPaused(now) || store.pausedUntil().has_value());
    // Runs last because its setters overwrite the planted values.
    checkRoundTrip(defaults, now);
    return 0;
}
