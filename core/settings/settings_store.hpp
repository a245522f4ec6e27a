#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/common/date.hpp"
#include "core/common/observer_list.hpp"
#include "core/judgement/bowl.hpp"
#include "core/judgement/limits.hpp"
#include "core/judgement/limits_setting.hpp"
#include "core/sampling/entity_key.hpp"
#include "core/settings/defaults_store.hpp"
#include "core/settings/tray_ink_choice.hpp"

namespace yipp {

// The observable fields of the settings store.
enum class SettingsField {
    limitsSetting,
    rowsShown,
    skinID,
    soundMuted,
    pollInterval,
    ignoreList,
    snoozes,
    bowls,
    pausedUntil,
    historyKeepDays,
    historyMinute,
    trayInk,
    barkNotifications
};

// Everything the user decides, kept across runs in the defaults store, one key per field.
// Every write is saved at once; observers hear of real changes and of failed saves. Loading
// writes nothing. Main thread only.
class SettingsStore {
public:
    struct IntRange {
        int64_t lower = 0;
        int64_t upper = 0;
    };

    static constexpr int64_t defaultRowsShown = 5;
    static constexpr IntRange rowsShownRange{3, 10};                           // both included
    static constexpr double defaultPollInterval = 5;                           // seconds
    static constexpr std::array<double, 4> pollIntervalChoices{2, 5, 10, 30};  // seconds
    static constexpr const char* defaultSkinID = "symbol";
    static constexpr int64_t defaultHistoryKeepDays = 7;
    static constexpr IntRange historyKeepDaysRange{1, 90};  // days, both included
    static constexpr double defaultHistoryMinute = 60;      // seconds

    using Observer = ObserverList<SettingsField>::Observer;
    using ObserverToken = ObserverList<SettingsField>::Token;

    // Loads every field; `now` drops snoozes that ended while the program was not running.
    SettingsStore(std::shared_ptr<DefaultsStore> defaults, Date now);

    const LimitsSetting& limitsSetting() const { return limitsSetting_; }
    int64_t rowsShown() const { return rowsShown_; }
    const std::string& skinID() const { return skinID_; }
    bool soundMuted() const { return soundMuted_; }
    double pollInterval() const { return pollInterval_; }  // seconds
    const std::unordered_set<EntityKey>& ignoreList() const { return ignoreList_; }
    const std::unordered_map<EntityKey, Date>& snoozes() const { return snoozes_; }
    const std::unordered_map<EntityKey, Bowl>& bowls() const { return bowls_; }
    const std::optional<Date>& pausedUntil() const { return pausedUntil_; }
    int64_t historyKeepDays() const { return historyKeepDays_; }  // days
    // How long one history minute lasts; only tests shorten it.
    double historyMinute() const { return historyMinute_; }  // seconds
    TrayInkChoice trayInk() const { return trayInk_; }
    // A desktop notification for every new bark, besides the sound.
    bool barkNotifications() const { return barkNotifications_; }

    void setLimitsSetting(const LimitsSetting& value);
    // Clamped to rowsShownRange before it is kept and stored.
    void setRowsShown(int64_t value);
    void setSkinID(const std::string& value);
    void setSoundMuted(bool value);
    // Kept as given; only a loaded pace is snapped to the choices.
    void setPollInterval(double value);
    void setIgnoreList(const std::unordered_set<EntityKey>& value);
    void setSnoozes(const std::unordered_map<EntityKey, Date>& value);
    void setBowls(const std::unordered_map<EntityKey, Bowl>& value);
    void setPausedUntil(const std::optional<Date>& value);
    // Clamped to historyKeepDaysRange before it is kept and stored.
    void setHistoryKeepDays(int64_t value);
    // A value that is not between 1 and 60 seconds stands for the default.
    void setHistoryMinute(double value);
    void setTrayInk(TrayInkChoice value);
    void setBarkNotifications(bool value);

    Limits limits() const { return limitsSetting_.limits(); }
    // The limits with the memory threshold scaled by the app's bowl.
    Limits limits(const EntityKey& key) const { return limits().fed(bowl(key)); }
    Bowl bowl(const EntityKey& key) const;
    // `regular` removes the app's entry.
    void setBowl(Bowl bowl, const EntityKey& key);

    // Ignored for good, or snoozed until after `now`.
    bool isMuted(const EntityKey& key, Date now) const;
    bool isPaused(Date now) const;

    void alwaysIgnore(const EntityKey& key);
    void removeFromIgnoreList(const EntityKey& key);
    // Replaces an earlier end.
    void snooze(const EntityKey& key, Date until);
    void cancelSnooze(const EntityKey& key);
    // Drops snoozes and a pause that have ended by `now`.
    void pruneExpired(Date now);

    // The last save did not reach the defaults store; the field kept its stored value. Cleared
    // by the next save that succeeds. Observers hear of both, with the field concerned.
    bool saveFailed() const { return saveFailed_; }

    ObserverToken addObserver(Observer observer) { return observers_.add(std::move(observer)); }
    void removeObserver(ObserverToken token) { observers_.remove(token); }

private:
    void load(Date now);
    template <typename T>
    void assign(T& field, const T& value, SettingsField which);
    bool save(SettingsField field);
    bool saveJSON(const std::string& key, const nlohmann::json& value);

    std::shared_ptr<DefaultsStore> defaults_;
    LimitsSetting limitsSetting_;
    int64_t rowsShown_ = defaultRowsShown;
    std::string skinID_ = defaultSkinID;
    bool soundMuted_ = false;
    double pollInterval_ = defaultPollInterval;
    std::unordered_set<EntityKey> ignoreList_;
    std::unordered_map<EntityKey, Date> snoozes_;
    std::unordered_map<EntityKey, Bowl> bowls_;
    std::optional<Date> pausedUntil_;
    int64_t historyKeepDays_ = defaultHistoryKeepDays;
    double historyMinute_ = defaultHistoryMinute;
    TrayInkChoice trayInk_ = TrayInkChoice::automatic;
    bool barkNotifications_ = false;
    bool saveFailed_ = false;
    ObserverList<SettingsField> observers_;
};

}  // namespace yipp
