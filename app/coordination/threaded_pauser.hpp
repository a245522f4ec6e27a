#pragma once

#include <QObject>
#include <QThread>
#include <memory>

#include "app/coordination/async_pauser.hpp"

namespace yipp {

// Runs a PauseKeeper on a worker thread of its own, one call at a time, and delivers the
// answers back on the thread that owns this object.
class ThreadedPauser : public QObject, public AsyncPauser {
public:
    explicit ThreadedPauser(std::unique_ptr<PauseKeeper> keeper, QObject* parent = nullptr);
    ~ThreadedPauser() override;

    void pause(Entity entity, std::optional<Date> until, Done done) override;
    void resume(EntityKey key, Done done) override;
    void yield(Entity entity, YieldDone done) override;
    void stopYielding(EntityKey key, YieldDone done) override;
    void resumeLeftovers(std::function<void(std::vector<std::string>)> done) override;
    void resumeAllNow() override;
    // Asks, on the worker's thread, which process hosts the tray, for the refusals.
    void findTrayHost(std::function<std::optional<int32_t>()> find);

private:
    template <typename Result>
    void run(std::function<Result(PauseKeeper&)> work, std::function<void(Result)> done);

    std::unique_ptr<PauseKeeper> keeper_;
    QThread thread_;
    QObject* worker_;  // lives on thread_; runs the calls in order
};

}  // namespace yipp
