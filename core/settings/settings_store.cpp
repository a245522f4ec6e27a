/*
 * Keeps the user's settings in memory and mirrors each change to a key-value store. The
 * constructor fills the fields through load, which replaces missing or unreadable values with
 * defaults and pulls numbers into range. After that each setter goes through assign, which changes
 * the field, has save write that one key, puts the old value back if the write fails and then
 * tells the observers. Edits of a single app's entry copy the whole set or map, change the copy
 * and pass it to the setter, so they take the same path.
 */
#include "core/settings/settings_store.hpp"

#include <algorithm>
#include <cmath>

#include "core/settings/settings_coding.hpp"

namespace yipp {

namespace {

namespace Key {
// These texts are the stored format, shared by load and save. Renaming one orphans what users
// already have under it: load finds nothing and falls back to the default.
const std::string limitsSetting = "limitsSetting";
const std::string rowsShown = "rowsShown";
const std::string skinID = "skinID";
const std::string soundMuted = "soundMuted";
const std::string pollInterval = "pollInterval";
const std::string ignoreList = "ignoreList";
const std::string snoozes = "snoozes";
const std::string bowls = "bowls";
const std::string pausedUntil = "pausedUntil";
const std::string historyKeepDays = "historyKeepDays";
const std::string historyMinute = "historyMinute";
const std::string trayInk = "trayInk";
const std::string barkNotifications = "barkNotifications";
}  // namespace Key

// Used on loading and on setting, so the field stays within 3 to 10: 0 becomes 3 and 25 becomes
// 10. A setter call with 12 while the field holds 10 is therefore no change, and assign neither
// saves nor notifies.
int64_t clampedRows(int64_t rows) {
    return std::clamp(rows, SettingsStore::rowsShownRange.lower,
                      SettingsStore::rowsShownRange.upper);
}

// Clamps to 1 to 90, so 0 days becomes 1 and 365 becomes 90.
int64_t clampedKeepDays(int64_t days) {
    return std::clamp(days, SettingsStore::historyKeepDaysRange.lower,
                      SettingsStore::historyKeepDaysRange.upper);
}

// Unlike the clamps above, a value out of range is replaced by the default and not moved to the
// nearest bound: 0.5 gives 60, not 1. Both 1 and 60 pass unchanged.
double sensibleHistoryMinute(std::optional<double> seconds) {
    // NaN needs the isfinite test, since both range comparisons are false for it and it would pass
    // as valid.
    if (!seconds || !std::isfinite(*seconds) || *seconds < 1 || *seconds > 60) {
        return SettingsStore::defaultHistoryMinute;
    }
    return *seconds;
}

// The nearest choice; on a tie the smaller wins. A pace that is not a positive finite number
// is unreadable.
double snappedPace(std::optional<double> stored) {
    // Infinity passes the test for a positive number, and its distance to every choice is
    // infinite, so without isfinite it would end up as the first choice, 2, and not the default,
    // 5.
    if (!stored || !std::isfinite(*stored) || !(*stored > 0)) {
        return SettingsStore::defaultPollInterval;
    }
    // The strict comparison and the ascending order of the choices make the smaller one win a tie:
    // 7.5 is 2.5 away from both 5 and 10 and stays at 5. Anything above the last choice, such as
    // 100, becomes 30.
    double nearest = SettingsStore::pollIntervalChoices.front();
    for (double choice : SettingsStore::pollIntervalChoices) {
        if (std::fabs(*stored - choice) < std::fabs(*stored - nearest)) nearest = choice;
    }
    return nearest;
}

// A missing key and undecodable bytes both give none, so one value_or in load covers both. For
// pausedUntil the result is an optional inside an optional: a stored null gives an outer value
// that holds no date, which is a valid "not paused".
template <typename T, typename Decode>
std::optional<T> decoded(const DefaultsStore& defaults, const std::string& key, Decode decode) {
    const std::optional<std::string> bytes = defaults.data(key);
    if (!bytes) return std::nullopt;
    return SettingsCoding::deserialize<T>(*bytes, decode);
}

}  // namespace

// The store must not be null, because load dereferences it at once.
SettingsStore::SettingsStore(std::shared_ptr<DefaultsStore> defaults, Date now)
    : defaults_(std::move(defaults)) {
    load(now);
}

// Fields are set directly and not through assign, so nothing is saved and no observer is called. A
// corrected value lives in memory only: 50 stored rows are read as 10 while the store still says
// 50.
void SettingsStore::load(Date now) {
    const DefaultsStore& stored = *defaults_;
    limitsSetting_ = decoded<LimitsSetting>(stored, Key::limitsSetting, [](const auto& json) {
                         return json.template get<LimitsSetting>();
                     }).value_or(LimitsSetting());
    rowsShown_ = clampedRows(stored.integer(Key::rowsShown).value_or(defaultRowsShown));
    skinID_ = stored.text(Key::skinID).value_or(defaultSkinID);
    soundMuted_ = stored.boolean(Key::soundMuted).value_or(false);
    pollInterval_ = snappedPace(stored.number(Key::pollInterval));
    ignoreList_ = decoded<std::unordered_set<EntityKey>>(stored, Key::ignoreList,
                                                         SettingsCoding::decodeIgnoreList)
                      .value_or(std::unordered_set<EntityKey>());
    snoozes_ = decoded<std::unordered_map<EntityKey, Date>>(stored, Key::snoozes,
                                                            SettingsCoding::decodeSnoozes)
                   .value_or(std::unordered_map<EntityKey, Date>());
    // A snooze that ends exactly at now counts as over, as in isMuted. The dropped entries stay in
    // the store until the next save of the snoozes writes the whole map without them.
    std::erase_if(snoozes_, [now](const auto& snooze) { return !(snooze.second > now); });
    bowls_ = decoded<std::unordered_map<EntityKey, Bowl>>(stored, Key::bowls,
                                                          SettingsCoding::decodeBowls)
                 .value_or(std::unordered_map<EntityKey, Bowl>());
    // Loading writes nothing: a start must never rewrite the file (or what a link points to).
    pausedUntil_ =
        decoded<std::optional<Date>>(stored, Key::pausedUntil, SettingsCoding::decodePausedUntil)
            .value_or(std::nullopt);
    historyKeepDays_ =
        clampedKeepDays(stored.integer(Key::historyKeepDays).value_or(defaultHistoryKeepDays));
    historyMinute_ = sensibleHistoryMinute(stored.number(Key::historyMinute));
    // A missing text and an unknown word both end as automatic.
    const std::optional<std::string> trayInk = stored.text(Key::trayInk);
    trayInk_ =
        (trayInk ? parseTrayInkChoice(*trayInk) : std::nullopt).value_or(TrayInkChoice::automatic);
    barkNotifications_ = stored.boolean(Key::barkNotifications).value_or(false);
}

void SettingsStore::setLimitsSetting(const LimitsSetting& value) {
    assign(limitsSetting_, value, SettingsField::limitsSetting);
}

void SettingsStore::setRowsShown(int64_t value) {
    assign(rowsShown_, clampedRows(value), SettingsField::rowsShown);
}

void SettingsStore::setHistoryKeepDays(int64_t value) {
    assign(historyKeepDays_, clampedKeepDays(value), SettingsField::historyKeepDays);
}

void SettingsStore::setHistoryMinute(double value) {
    assign(historyMinute_, sensibleHistoryMinute(value), SettingsField::historyMinute);
}

void SettingsStore::setTrayInk(TrayInkChoice value) {
    assign(trayInk_, value, SettingsField::trayInk);
}

void SettingsStore::setBarkNotifications(bool value) {
    assign(barkNotifications_, value, SettingsField::barkNotifications);
}

void SettingsStore::setSkinID(const std::string& value) {
    assign(skinID_, value, SettingsField::skinID);
}

void SettingsStore::setSoundMuted(bool value) {
    assign(soundMuted_, value, SettingsField::soundMuted);
}

void SettingsStore::setPollInterval(double value) {
    assign(pollInterval_, value, SettingsField::pollInterval);
}

void SettingsStore::setIgnoreList(const std::unordered_set<EntityKey>& value) {
    assign(ignoreList_, value, SettingsField::ignoreList);
}

void SettingsStore::setSnoozes(const std::unordered_map<EntityKey, Date>& value) {
    assign(snoozes_, value, SettingsField::snoozes);
}

void SettingsStore::setBowls(const std::unordered_map<EntityKey, Bowl>& value) {
    assign(bowls_, value, SettingsField::bowls);
}

void SettingsStore::setPausedUntil(const std::optional<Date>& value) {
    assign(pausedUntil_, value, SettingsField::pausedUntil);
}

// A missing entry means regular, which is why setBowl erases the entry for that size and does not
// store it.
Bowl SettingsStore::bowl(const EntityKey& key) const {
    const auto found = bowls_.find(key);
    return found == bowls_.end() ? Bowl::regular : found->second;
}

void SettingsStore::setBowl(Bowl bowl, const EntityKey& key) {
    auto updated = bowls_;
    if (bowl == Bowl::regular) {
        // Erasing a key that is not there leaves the copy equal to the field, and assign then
        // returns without a save.
        updated.erase(key);
    } else {
        updated.insert_or_assign(key, bowl);
    }
    setBowls(updated);
}

// The end is exclusive: a snooze until 100 mutes at 99 but no longer at 100. The comparison with
// now means that ended entries do no harm before pruneExpired removes them.
bool SettingsStore::isMuted(const EntityKey& key, Date now) const {
    if (ignoreList_.contains(key)) return true;
    const auto snooze = snoozes_.find(key);
    return snooze != snoozes_.end() && snooze->second > now;
}

bool SettingsStore::isPaused(Date now) const {
    return pausedUntil_ && *pausedUntil_ > now;
}

// The edit is made on a copy because assign compares the new value with the field. Changing
// ignoreList_ in place would make the two equal, and the change would never be saved.
void SettingsStore::alwaysIgnore(const EntityKey& key) {
    auto updated = ignoreList_;
    updated.insert(key);
    setIgnoreList(updated);
}

void SettingsStore::removeFromIgnoreList(const EntityKey& key) {
    auto updated = ignoreList_;
    updated.erase(key);
    setIgnoreList(updated);
}

void SettingsStore::snooze(const EntityKey& key, Date until) {
    auto updated = snoozes_;
    updated.insert_or_assign(key, until);
    setSnoozes(updated);
}

void SettingsStore::cancelSnooze(const EntityKey& key) {
    auto updated = snoozes_;
    updated.erase(key);
    setSnoozes(updated);
}

// Snoozes and the pause have separate keys, so one call can cause two saves and two notices. If a
// save fails, assign brings the ended entries back; they still mute nothing, and the next call
// tries again.
void SettingsStore::pruneExpired(Date now) {
    auto running = snoozes_;
    const auto dropped =
        std::erase_if(running, [now](const auto& snooze) { return !(snooze.second > now); });
    if (dropped > 0) setSnoozes(running);
    if (pausedUntil_ && !(*pausedUntil_ > now)) setPausedUntil(std::nullopt);
}

template <typename T>
void SettingsStore::assign(T& field, const T& value, SettingsField which) {
    // The field always holds what was last stored (or loaded), so an equal value has nothing to
    // save: writing it again would only rewrite and sync the file.
    if (field == value) return;
    // The new value must be in the field before save runs, because save reads the members and
    // takes no value. With 5 rows shown and a store that refuses 8, the field goes 5, 8, 5,
    // saveFailed_ becomes true and observers hear rowsShown.
    T previous = std::move(field);
    field = value;
    const bool saved = save(which);
    if (!saved) field = std::move(previous);
    // What is shown must stay what is stored: a failed save keeps the old value, and observers
    // hear of it so that a control the user just moved goes back.
    saveFailed_ = !saved;
    // Comes last, so that an observer reading the field or saveFailed() sees the final outcome.
    observers_.notify(which);
}

// Writes the one key that belongs to the field, from the member's current value. A new setting
// needs a case here as well as a key and a line in load; without the case the result is false, and
// assign undoes every change to it.
bool SettingsStore::save(SettingsField field) {
    switch (field) {
        case SettingsField::limitsSetting:
            return saveJSON(Key::limitsSetting, nlohmann::json(limitsSetting_));
        case SettingsField::rowsShown:
            return defaults_->setInteger(Key::rowsShown, rowsShown_);
        case SettingsField::skinID:
            return defaults_->setText(Key::skinID, skinID_);
        case SettingsField::soundMuted:
            return defaults_->setBoolean(Key::soundMuted, soundMuted_);
        case SettingsField::pollInterval:
            return defaults_->setNumber(Key::pollInterval, pollInterval_);
        case SettingsField::ignoreList:
            return saveJSON(Key::ignoreList, SettingsCoding::encodeIgnoreList(ignoreList_));
        case SettingsField::snoozes:
            return saveJSON(Key::snoozes, SettingsCoding::encodeSnoozes(snoozes_));
        case SettingsField::bowls:
            return saveJSON(Key::bowls, SettingsCoding::encodeBowls(bowls_));
        // No pause is written as a JSON null under the key, which load reads back as an empty
        // date.
        case SettingsField::pausedUntil:
            return saveJSON(Key::pausedUntil, SettingsCoding::encodePausedUntil(pausedUntil_));
        case SettingsField::historyKeepDays:
            return defaults_->setInteger(Key::historyKeepDays, historyKeepDays_);
        case SettingsField::historyMinute:
            return defaults_->setNumber(Key::historyMinute, historyMinute_);
        // Stored as a word and not as the enum's number, so reordering the choices does not change
        // what a stored file means.
        case SettingsField::trayInk:
            return defaults_->setText(Key::trayInk, std::string(trayInkChoiceName(trayInk_)));
        case SettingsField::barkNotifications:
            return defaults_->setBoolean(Key::barkNotifications, barkNotifications_);
    }
    return false;
}

// A value that cannot be written as JSON has its key removed, so that the next start uses the
// default and not an outdated value. The removal's result then decides whether the save counts as
// done.
bool SettingsStore::saveJSON(const std::string& key, const nlohmann::json& value) {
    if (const std::optional<std::string> bytes = SettingsCoding::serialize(value)) {
        return defaults_->setData(key, *bytes);
    }
    return defaults_->remove(key);
}

}  // namespace yipp
