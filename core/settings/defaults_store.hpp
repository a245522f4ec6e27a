#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace yipp {

// The per-user key-value store that keeps the settings. Each read answers none when the key
// is absent or its value is not of the asked type; writes replace the value under the key.
class DefaultsStore {
public:
    virtual ~DefaultsStore() = default;

    // A whole number; a double answers only when it is whole and fits.
    virtual std::optional<int64_t> integer(const std::string& key) const = 0;
    // A double or an integer.
    virtual std::optional<double> number(const std::string& key) const = 0;
    virtual std::optional<std::string> text(const std::string& key) const = 0;
    virtual std::optional<bool> boolean(const std::string& key) const = 0;
    // Byte data, kept apart from text.
    virtual std::optional<std::string> data(const std::string& key) const = 0;

    // Each write answers whether it reached the store; after a failed one the store still holds
    // what it held before.
    virtual bool setInteger(const std::string& key, int64_t value) = 0;
    virtual bool setNumber(const std::string& key, double value) = 0;
    virtual bool setText(const std::string& key, const std::string& value) = 0;
    virtual bool setBoolean(const std::string& key, bool value) = 0;
    virtual bool setData(const std::string& key, const std::string& bytes) = 0;
    virtual bool remove(const std::string& key) = 0;
};

}  // namespace yipp
