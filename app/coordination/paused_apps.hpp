#pragma once

#include <QObject>
#include <memory>

#include "core/pausing/pause_keeper.hpp"

namespace yipp {

// The pause keeper's last word on what is paused and until when, as the main thread reads it.
// The keeper alone decides; this only holds what it reported, for the rows and the judging.
class PausedApps : public QObject {
    Q_OBJECT

public:
    using Map = PauseKeeper::PausedApps;

    // Has `keeper` report to `apps` after each change. With a `context` (an object of the main
    // thread), each report travels to its thread as the pauser's answers do, so both arrive in
    // the order the keeper gave them; without one it arrives at once.
    static void listenTo(PauseKeeper& keeper, std::shared_ptr<PausedApps> apps,
                         QObject* context = nullptr);

    void take(Map paused);
    const Map& all() const { return paused_; }
    bool contains(const EntityKey& key) const { return paused_.contains(key); }
    bool any() const { return !paused_.empty(); }
    // When an app resumes by itself; none for "until resumed" and for apps not paused.
    std::optional<Date> until(const EntityKey& key) const;
    // The soonest time the keeper gave for a pause to end; none when every pause waits for the
    // user.
    std::optional<Date> nextResume() const;

signals:
    void changed();

private:
    Map paused_;
};

}  // namespace yipp
