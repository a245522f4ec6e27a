#pragma once

#include <cstdint>
#include <string>

namespace yipp {

// The outcome of one quit or kill; `failed` carries the system error number.
class SignalResult {
public:
    enum class Kind : uint8_t { failed, sent, notAllowed, alreadyGone };

    SignalResult() = default;  // sent

    static SignalResult failed(int32_t code) { return SignalResult(Kind::failed, code); }
    static SignalResult sent() { return SignalResult(Kind::sent, 0); }
    static SignalResult notAllowed() { return SignalResult(Kind::notAllowed, 0); }
    static SignalResult alreadyGone() { return SignalResult(Kind::alreadyGone, 0); }

    Kind kind() const { return kind_; }
    // The system error number of a `failed` result, 0 for every other case.
    int32_t code() const { return code_; }

    friend bool operator==(const SignalResult&, const SignalResult&) = default;

private:
    SignalResult(Kind kind, int32_t code) : kind_(kind), code_(code) {}

    Kind kind_ = Kind::sent;
    int32_t code_ = 0;
};

// "sent", "notAllowed", "alreadyGone" or "failed(<code>)", for logs.
std::string toString(const SignalResult& result);

}  // namespace yipp
