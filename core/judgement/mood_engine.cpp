/*
 * Works out the dog's mood and the new alerts from each tick's breaches. An id enters the alerted
 * and open sets when its breach alerts, and a dismissal moves it from open to sulking. The order
 * inside evaluate matters: ignores are refreshed before filtering, ended alerts are noticed before
 * the sets are trimmed, and the mood is chosen last.
 */
#include "core/judgement/mood_engine.hpp"

#include <algorithm>

namespace yipp {

namespace {

bool anyMissing(const MoodEngine::IDs& ids, const MoodEngine::IDs& present) {
    return std::any_of(ids.begin(), ids.end(), [&](int64_t id) { return !present.contains(id); });
}

void keepOnly(MoodEngine::IDs& ids, const MoodEngine::IDs& kept) {
    std::erase_if(ids, [&](int64_t id) { return !kept.contains(id); });
}

}  // namespace

std::vector<Breach> MoodEngine::evaluate(const std::vector<Breach>& breaches,
                                         const MutedPredicate& isMuted, bool paused, double now) {
    if (paused) {
        pause();
        return {};
    }
    refreshIgnores(breaches, now);

    IDs allIDs;
    IDs visibleIDs;
    std::vector<const Breach*> visible;
    for (const Breach& breach : breaches) {
        allIDs.insert(breach.id);
        if (isMuted(breach.key.entity) || isIgnored(breach.key)) continue;
        // These pointers refer to the caller's vector and are not kept after the call.
        visible.push_back(&breach);
        visibleIDs.insert(breach.id);
    }

    // An alert whose breach ended makes the dog proud.
    if (anyMissing(openAlertIDs_, allIDs) || anyMissing(sulkingIDs_, allIDs)) {
        proudUntil_ = now + proudDuration;
    }
    // A breach that turned muted or ignored leaves silently, and may alert again later.
    keepOnly(openAlertIDs_, visibleIDs);
    // Trimming has to follow the proud check, which needs the ids of ended breaches still in these
    // sets.
    keepOnly(sulkingIDs_, visibleIDs);
    keepOnly(alertedIDs_, visibleIDs);

    std::vector<Breach> newAlerts;
    for (const Breach* breach : visible) {
        // A full breach that is calming down does not alert, and an alerted id stays quiet for as
        // long as it remains visible.
        if (!breach->isOver || breach->progress < 1 || alertedIDs_.contains(breach->id)) continue;
        newAlerts.push_back(*breach);
        alertedIDs_.insert(breach->id);
        openAlertIDs_.insert(breach->id);
        sulkingIDs_.erase(breach->id);
    }
    if (proudUntil_ && now >= *proudUntil_) proudUntil_.reset();

    // An open alert outranks sulking, sulking outranks pride, and the breaches set the mood only
    // when none of these applies.
    if (!openAlertIDs_.empty()) {
        mood_ = DogMood::barking;
    } else if (!sulkingIDs_.empty()) {
        mood_ = DogMood::sulking;
    } else if (proudUntil_) {
        mood_ = DogMood::proud;
    } else {
        mood_ = baseMood(visible);
    }
    return newAlerts;
}

// The alerted ids survive, so a breach that alerted before the pause and is still there afterwards
// does not alert again.
void MoodEngine::pause() {
    wasPaused_ = true;
    openAlertIDs_.clear();
    sulkingIDs_.clear();
    proudUntil_.reset();
    mood_ = DogMood::napping;
}

void MoodEngine::refreshIgnores(const std::vector<Breach>& breaches, double now) {
    if (wasPaused_) {
        // A pause never uses up an ignore.
        wasPaused_ = false;
        for (auto& entry : ignored_) entry.second = now;
    }
    // An ignore last refreshed at 1000 is dropped at 1600. Expiry runs before the refresh, so a
    // breach returning at that moment counts as new.
    std::erase_if(ignored_,
                  [now](const auto& entry) { return now - entry.second >= ignoreCooldown; });
    for (const Breach& breach : breaches) {
        const auto found = ignored_.find(breach.key);
        if (found != ignored_.end()) found->second = now;
    }
}

DogMood MoodEngine::baseMood(const std::vector<const Breach*>& visible) {
    if (visible.empty()) return DogMood::napping;
    const bool halfWay = std::any_of(visible.begin(), visible.end(),
                                     [](const Breach* breach) { return breach->progress >= 0.5; });
    return halfWay ? DogMood::growling : DogMood::sniffing;
}

void MoodEngine::alertDismissed() {
    // The ids stay in the alerted set, which keeps a dismissed breach from alerting on the next
    // tick.
    sulkingIDs_.insert(openAlertIDs_.begin(), openAlertIDs_.end());
    openAlertIDs_.clear();
    if (!sulkingIDs_.empty()) mood_ = DogMood::sulking;
}

void MoodEngine::reset() {
    mood_ = DogMood::napping;
    openAlertIDs_.clear();
    sulkingIDs_.clear();
    // Unlike a pause, this lets a breach that is still open alert again.
    alertedIDs_.clear();
    proudUntil_.reset();
    wasPaused_ = false;
}

}  // namespace yipp
