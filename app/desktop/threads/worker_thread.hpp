#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/desktop/logger.hpp"

namespace yipp {

// A thread of its own that runs jobs one at a time, in the order they were handed over, and
// hands their results back through the event loop of the thread that made it. An exception
// stays on the worker: it is logged, and the job answers quietly or not at all. Owner thread
// only, except where a job runs.
class WorkerThread {
public:
    // `name` names the thread (and the log lines of failed jobs).
    WorkerThread(const QString& name, Logger log,
                 QThread::Priority priority = QThread::InheritPriority);
    // Lets the job in flight finish; the jobs not started yet are dropped.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs `job` on the thread; nothing comes back.
    template <typename Job>
    void post(Job job) {
        enqueue([this, job = std::move(job)]() mutable { attempt(std::ref(job)); });
    }

    // Runs `job` on the thread, then `deliver` with its result on the owner's thread, unless
    // `receiver` is gone by then. A job that throws delivers nothing.
    template <typename Job, typename Deliver>
    void run(Job job, QObject* receiver, Deliver deliver) {
        enqueue([this, job = std::move(job), receiver = QPointer<QObject>(receiver),
                 deliver = std::move(deliver)]() mutable {
            std::optional<Answer<Job>> answer;
            if (!attempt([&] { answer.emplace(call(job)); })) return;
            reply(std::move(receiver), std::move(deliver), std::move(*answer));
        });
    }

    // As above, but a job that throws delivers `quiet(what went wrong)` instead of its result.
    template <typename Job, typename Deliver, typename Quiet>
    void run(Job job, QObject* receiver, Deliver deliver, Quiet quiet) {
        runOrFallBack(std::move(job), receiver, std::move(deliver), std::move(quiet), true);
    }

    // As above, but what went wrong is the receiver's to tell: nothing is logged here, so a
    // failure is told once.
    template <typename Job, typename Deliver, typename Failed>
    void runHandingOnFailure(Job job, QObject* receiver, Deliver deliver, Failed failed) {
        runOrFallBack(std::move(job), receiver, std::move(deliver), std::move(failed), false);
    }

    // Runs `job` after every job handed over so far and waits for it. Never from a job.
    template <typename Job>
    void runAndWait(Job job) {
        enqueue([this, job = std::move(job)]() mutable { attempt(std::ref(job)); },
                Qt::BlockingQueuedConnection);
    }

    // Waits until every job handed over so far has run.
    void finishQueued();

    // Lets the job in flight finish and joins the thread. Jobs not started yet, and jobs handed
    // over from now on, are dropped.
    void stop();

    // For work the thread starts on its own (a timer of its own): hands `value` to `deliver` on
    // the owner's thread, unless `receiver` is gone by then.
    template <typename Deliver, typename Value>
    void answer(QObject* receiver, Deliver deliver, Value value) {
        reply(QPointer<QObject>(receiver), std::move(deliver), std::move(value));
    }

    // Runs `job`, logging what it throws unless told not to; false when it threw, with what went
    // wrong in `failure`.
    bool attempt(const std::function<void()>& job, std::string* failure = nullptr,
                 bool logFailure = true) const;

private:
    // What a job that returns nothing answers with.
    struct Nothing {};

    template <typename Job>
    using Answer = std::conditional_t<std::is_void_v<std::invoke_result_t<Job&>>, Nothing,
                                      std::invoke_result_t<Job&>>;

    template <typename Job>
    static Answer<Job> call(Job& job) {
        if constexpr (std::is_void_v<std::invoke_result_t<Job&>>) {
            job();
            return Nothing{};
        } else {
            return job();
        }
    }

    template <typename Job, typename Deliver, typename Fallback>
    void runOrFallBack(Job job, QObject* receiver, Deliver deliver, Fallback fallback,
                       bool logFailure) {
        enqueue([this, job = std::move(job), receiver = QPointer<QObject>(receiver),
                 deliver = std::move(deliver), fallback = std::move(fallback),
                 logFailure]() mutable {
            std::optional<Answer<Job>> answer;
            std::string failure;
            if (!attempt([&] { answer.emplace(call(job)); }, &failure, logFailure)) {
                auto fallingBack = [&] { return fallback(failure); };
                answer.emplace(call(fallingBack));
            }
            reply(std::move(receiver), std::move(deliver), std::move(*answer));
        });
    }

    template <typename Deliver, typename Value>
    void reply(QPointer<QObject> receiver, Deliver deliver, Value value) {
        QMetaObject::invokeMethod(
            &replies_,
            [receiver = std::move(receiver), deliver = std::move(deliver),
             value = std::move(value)]() mutable {
                if (!receiver) return;
                if constexpr (std::is_same_v<Value, Nothing>)
                    deliver();
                else
                    deliver(std::move(value));
            },
            Qt::QueuedConnection);
    }

    // Queues `job` for the thread; it is skipped once the thread is stopping.
    void enqueue(std::function<void()> job, Qt::ConnectionType type = Qt::QueuedConnection);

    QString name_;
    Logger log_;
    QObject replies_;  // lives on the owner's thread; answers queued for it die with it
    QThread thread_;
    QObject* worker_;  // lives on thread_; runs the jobs in order
    bool stopped_ = false;
};

}  // namespace yipp
