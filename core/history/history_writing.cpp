/*
 * Gives each reason for not keeping history two fixed texts, a short label and a phrase in the
 * user's words; both come from string literals, so the returned views never dangle.
 */
#include "core/history/history_writing.hpp"

namespace yipp {

std::string_view toString(HistoryProblem problem) {
    switch (problem) {
        case HistoryProblem::unwritable:
            return "unwritable";
        case HistoryProblem::full:
            return "full";
        case HistoryProblem::inUse:
            return "in use";
        case HistoryProblem::failed:
            return "failed";
    }
    // Reached only by a value outside the enumerators, which then reads as the general failure.
    return "failed";
}

std::string_view describe(HistoryProblem problem) {
    switch (problem) {
        case HistoryProblem::unwritable:
            return "its folder cannot be written";
        case HistoryProblem::full:
            return "the disk is full";
        case HistoryProblem::inUse:
            return "the file is in use";
        case HistoryProblem::failed:
            return "its file could not be written";
    }
    return "its file could not be written";
}

}  // namespace yipp
