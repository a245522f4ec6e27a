#pragma once

#include <QObject>
#include <memory>

#include "app/coordination/async_pauser.hpp"
#include "app/desktop/logger.hpp"
#include "app/desktop/threads/worker_thread.hpp"

namespace yipp {

// Runs a PauseKeeper on a worker thread of its own, one call at a time, and delivers the
// answers back on the thread that owns this object.
class ThreadedPauser : public QObject, public AsyncPauser {
public:
    // Logs what goes wrong on its thread to the system log.
    explicit ThreadedPauser(std::unique_ptr<PauseKeeper> keeper, QObject* parent = nullptr);
    ThreadedPauser(std::unique_ptr<PauseKeeper> keeper, Logger log, QObject* parent = nullptr);

    void pause(Entity entity, std::optional<Date> until, Done done) override;
    void resume(EntityKey key, Done done) override;
    void resumeDue(Date now, DueDone done) override;
    void yield(Entity entity, YieldDone done) override;
    void stopYielding(EntityKey key, YieldDone done) override;
    void resumeLeftovers(LeftoversDone done) override;
    void resumeAllNow() override;
    // Asks, on the worker's thread, which process hosts the tray, for the refusals.
    void findTrayHost(std::function<std::optional<int32_t>()> find);

private:
    void changeYield(std::function<PauseOutcome(PauseKeeper&)> change, EntityKey key,
                     YieldDone done);

    std::unique_ptr<PauseKeeper> keeper_;
    WorkerThread thread_;  // stopped before the keeper goes
};

}  // namespace yipp
