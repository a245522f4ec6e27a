/*
 * Turns a signal outcome into log text; only a failure carries its number, so code 22 reads
 * "failed(22)".
 */
#include "core/actions/signal_result.hpp"

namespace yipp {

std::string toString(const SignalResult& result) {
    switch (result.kind()) {
        case SignalResult::Kind::failed:
            return "failed(" + std::to_string(result.code()) + ")";
        case SignalResult::Kind::sent:
            return "sent";
        case SignalResult::Kind::notAllowed:
            return "notAllowed";
        case SignalResult::Kind::alreadyGone:
            return "alreadyGone";
    }
    // Reached only by a value outside the four kinds.
    return "sent";
}

}  // namespace yipp
