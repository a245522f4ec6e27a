/*
 * Holds a copy of the keeper's latest map of paused apps and signals when a report differs from
 * it.
 */
#include "app/coordination/paused_apps.hpp"

#include <QMetaObject>

namespace yipp {

// The callback shares ownership of `apps` but holds `context` as a plain pointer, so a given
// context must outlive the keeper's reports.
void PausedApps::listenTo(PauseKeeper& keeper, std::shared_ptr<PausedApps> apps, QObject* context) {
    keeper.onPausedChanged([apps = std::move(apps), context](Map paused) {
        if (!context) {
            apps->take(std::move(paused));
            return;
        }
        QMetaObject::invokeMethod(
            context,
            [apps, paused = std::move(paused)]() mutable { apps->take(std::move(paused)); },
            Qt::QueuedConnection);
    });
}

void PausedApps::take(Map paused) {
    if (paused == paused_) return;
    paused_ = std::move(paused);
    emit changed();
}

std::optional<Date> PausedApps::until(const EntityKey& key) const {
    const auto found = paused_.find(key);
    return found == paused_.end() ? std::nullopt : found->second;
}

std::optional<Date> PausedApps::nextResume() const {
    std::optional<Date> soonest;
    for (const auto& [key, until] : paused_) {
        // Pauses without an end are skipped: of none, 18:00 and 17:30, the result is 17:30.
        if (until && (!soonest || *until < *soonest)) soonest = until;
    }
    return soonest;
}

}  // namespace yipp
