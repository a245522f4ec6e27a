#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/history/history_writing.hpp"

namespace yipp::testing {

// A history file that fails while `failing` is set, and keeps what was written. The state is
// shared with the test and locked, since a writer may use the store on a thread of its own.
class FakeHistoryStore : public HistoryWriting {
public:
    struct State {
        std::mutex lock;
        std::optional<HistoryProblem> failing;  // every call fails with it while set
        std::vector<HistoryMinute> minutes;
        std::vector<HistoryEvent> events;
        int opens = 0;
        int prunes = 0;

        void failWith(std::optional<HistoryProblem> problem) {
            const std::scoped_lock guard(lock);
            failing = problem;
        }
        std::size_t minuteCount() {
            const std::scoped_lock guard(lock);
            return minutes.size();
        }
        int openCount() {
            const std::scoped_lock guard(lock);
            return opens;
        }
    };

    explicit FakeHistoryStore(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool openForWriting() override {
        const std::scoped_lock guard(state_->lock);
        ++state_->opens;
        return succeeds();
    }
    bool write(const HistoryMinute& minute, const std::vector<HistoryEvent>& events) override {
        const std::scoped_lock guard(state_->lock);
        if (!succeeds()) return false;
        state_->minutes.push_back(minute);
        state_->events.insert(state_->events.end(), events.begin(), events.end());
        return true;
    }
    bool writeEvents(const std::vector<HistoryEvent>& events) override {
        const std::scoped_lock guard(state_->lock);
        if (!succeeds()) return false;
        state_->events.insert(state_->events.end(), events.begin(), events.end());
        return true;
    }
    bool prune(Date) override {
        const std::scoped_lock guard(state_->lock);
        ++state_->prunes;
        return succeeds();
    }
    bool clear() override {
        const std::scoped_lock guard(state_->lock);
        if (!succeeds()) return false;
        state_->minutes.clear();
        state_->events.clear();
        return true;
    }
    const std::optional<HistoryProblem>& problem() const override { return problem_; }
    const std::string& problemDetail() const override { return detail_; }

private:
    // Like the real store, a failure stays until the file is opened again.
    bool succeeds() {
        problem_ = state_->failing;
        detail_ = problem_ ? "fake " + std::string(toString(*problem_)) : "";
        return !problem_;
    }

    std::shared_ptr<State> state_;
    std::optional<HistoryProblem> problem_;
    std::string detail_;
};

}  // namespace yipp::testing
