#pragma once

#include <memory>
#include <utility>

#include "core/pausing/pause_marks.hpp"
#include "core/pausing/pause_system.hpp"

namespace yipp {

// A freezer that marks each unit it froze and takes the mark away once it thawed.
class MarkingFreezer : public UnitFreezer {
public:
    MarkingFreezer(std::shared_ptr<UnitFreezer> freezer, std::shared_ptr<PauseMarks> marks)
        : freezer_(std::move(freezer)), marks_(std::move(marks)) {}

    bool canFreeze(const std::string& cgroup) override { return freezer_->canFreeze(cgroup); }
    std::optional<std::string> freeze(const std::string& cgroup) override {
        // Marked first: a dog killed while the freeze settles still leaves its mark.
        marks_->mark(cgroup);
        auto failure = freezer_->freeze(cgroup);
        if (failure && !freezer_->isFrozen(cgroup)) marks_->unmark(cgroup);
        return failure;
    }
    std::optional<std::string> thaw(const std::string& cgroup) override {
        auto failure = freezer_->thaw(cgroup);
        if (!failure) marks_->unmark(cgroup);
        return failure;
    }
    bool isFrozen(const std::string& cgroup) override { return freezer_->isFrozen(cgroup); }

private:
    std::shared_ptr<UnitFreezer> freezer_;
    std::shared_ptr<PauseMarks> marks_;
};

}  // namespace yipp
