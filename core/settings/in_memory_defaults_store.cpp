/*
 * Keeps settings in a map whose values remember the type they were written with. Typed reads fetch
 * a copy through `value` and ask `as` for one type, so an absent key and a wrong type both end as
 * none. Numbers are the exception: integers and doubles can answer for one another.
 */
#include "core/settings/in_memory_defaults_store.hpp"

#include <cmath>

namespace yipp {

namespace {

template <typename T>
std::optional<T> as(const std::optional<InMemoryDefaultsStore::Value>& value) {
    if (!value) return std::nullopt;
    // The match is on the exact held type, without conversion: a stored true does not answer as
    // the integer 1.
    if (const T* held = std::get_if<T>(&*value)) return *held;
    return std::nullopt;
}

}  // namespace

std::optional<int64_t> InMemoryDefaultsStore::integer(const std::string& key) const {
    const auto stored = value(key);
    if (const auto whole = as<int64_t>(stored)) return whole;
    // A stored 3.0 gives 3, while 3.5 gives none. NaN is refused because it compares unequal even
    // to itself, and infinity by the range check, so the cast below never meets either.
    const auto real = as<double>(stored);
    // 2^63 is the first double past the range.
    if (!real || std::trunc(*real) != *real || std::fabs(*real) >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(*real);
}

std::optional<double> InMemoryDefaultsStore::number(const std::string& key) const {
    const auto stored = value(key);
    // Integers beyond 2^53 may be rounded here, as a double cannot hold each of them exactly.
    if (const auto whole = as<int64_t>(stored)) return static_cast<double>(*whole);
    return as<double>(stored);
}

std::optional<std::string> InMemoryDefaultsStore::text(const std::string& key) const {
    return as<std::string>(value(key));
}

std::optional<bool> InMemoryDefaultsStore::boolean(const std::string& key) const {
    return as<bool>(value(key));
}

std::optional<std::string> InMemoryDefaultsStore::data(const std::string& key) const {
    // The Data wrapper gives bytes a type of their own, so a value set as text is not found here.
    const auto stored = as<Data>(value(key));
    if (!stored) return std::nullopt;
    return stored->bytes;
}

void InMemoryDefaultsStore::setInteger(const std::string& key, int64_t value) {
    values_[key] = value;
}

void InMemoryDefaultsStore::setNumber(const std::string& key, double value) {
    values_[key] = value;
}

void InMemoryDefaultsStore::setText(const std::string& key, const std::string& value) {
    values_[key] = value;
}

void InMemoryDefaultsStore::setBoolean(const std::string& key, bool value) {
    values_[key] = value;
}

void InMemoryDefaultsStore::setData(const std::string& key, const std::string& bytes) {
    values_[key] = Data{bytes};
}

// Removing an absent key changes nothing.
void InMemoryDefaultsStore::remove(const std::string& key) {
    values_.erase(key);
}

std::optional<InMemoryDefaultsStore::Value> InMemoryDefaultsStore::value(
    const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

}  // namespace yipp
