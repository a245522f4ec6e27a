/*
 * Keeps typed settings in a map and answers reads by the type a value was written as. Each setter
 * wraps its argument in the variant and goes through one shared write path, while removal repeats
 * the same counting and failure check. Readers copy the stored variant out and then ask for one
 * type; only whole and real numbers convert into each other.
 */
#include "tests/fakes/in_memory_defaults_store.hpp"

#include <cmath>

namespace yipp {

namespace {

// Matches the held type exactly, so a stored boolean does not read as an integer; a missing key
// and another type both give nothing.
template <typename T>
std::optional<T> as(const std::optional<InMemoryDefaultsStore::Value>& value) {
    if (!value) return std::nullopt;
    if (const T* held = std::get_if<T>(&*value)) return *held;
    return std::nullopt;
}

}  // namespace

std::optional<int64_t> InMemoryDefaultsStore::integer(const std::string& key) const {
    const auto stored = value(key);
    if (const auto whole = as<int64_t>(stored)) return whole;
    const auto real = as<double>(stored);
    // 2^63 is the first double past the range.
    if (!real || std::trunc(*real) != *real || std::fabs(*real) >= 9223372036854775808.0) {
        // Stored 2.5 ends here, as do NaN, which never equals itself, and infinity, which passes
        // the trunc test but not the range test; 3.0 goes on and reads as 3.
        return std::nullopt;
    }
    return static_cast<int64_t>(*real);
}

std::optional<double> InMemoryDefaultsStore::number(const std::string& key) const {
    const auto stored = value(key);
    // Whole numbers beyond 2^53 may be rounded here.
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
    const auto stored = as<Data>(value(key));
    if (!stored) return std::nullopt;
    return stored->bytes;
}

bool InMemoryDefaultsStore::setInteger(const std::string& key, int64_t value) {
    return store(key, value);
}

bool InMemoryDefaultsStore::setNumber(const std::string& key, double value) {
    return store(key, value);
}

bool InMemoryDefaultsStore::setText(const std::string& key, const std::string& value) {
    return store(key, value);
}

bool InMemoryDefaultsStore::setBoolean(const std::string& key, bool value) {
    return store(key, value);
}

bool InMemoryDefaultsStore::setData(const std::string& key, const std::string& bytes) {
    // The wrapper keeps bytes distinct from text, so text() finds nothing under this key.
    return store(key, Data{bytes});
}

bool InMemoryDefaultsStore::remove(const std::string& key) {
    ++writeCount_;
    if (failing_) return false;
    // Erasing an absent key still counts as a successful write.
    values_.erase(key);
    return true;
}

bool InMemoryDefaultsStore::store(const std::string& key, Value value) {
    // Counted before the failure check, so refused attempts show up too.
    ++writeCount_;
    if (failing_) return false;
    values_[key] = std::move(value);
    return true;
}

std::optional<InMemoryDefaultsStore::Value> InMemoryDefaultsStore::value(
    const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

}  // namespace yipp
