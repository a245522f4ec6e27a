#pragma once

#include <stdexcept>
#include <string>

namespace yipp {

// Thrown inside JSON decoders only; every load boundary catches it and falls back to a default.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    DecodingError(Kind kind, const std::string& description)
        : std::runtime_error(description), kind_(kind) {}

    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

}  // namespace yipp
