#pragma once

#include <map>
#include <variant>

#include "core/settings/defaults_store.hpp"

namespace yipp {

// A DefaultsStore held in memory: for tests, and wherever nothing may touch the disk.
class InMemoryDefaultsStore : public DefaultsStore {
public:
    struct Data {
        std::string bytes;
        friend bool operator==(const Data&, const Data&) = default;
    };
    // What a key holds, with the type it was written as.
    using Value = std::variant<int64_t, double, std::string, bool, Data>;

    std::optional<int64_t> integer(const std::string& key) const override;
    std::optional<double> number(const std::string& key) const override;
    std::optional<std::string> text(const std::string& key) const override;
    std::optional<bool> boolean(const std::string& key) const override;
    std::optional<std::string> data(const std::string& key) const override;

    bool setInteger(const std::string& key, int64_t value) override;
    bool setNumber(const std::string& key, double value) override;
    bool setText(const std::string& key, const std::string& value) override;
    bool setBoolean(const std::string& key, bool value) override;
    bool setData(const std::string& key, const std::string& bytes) override;
    bool remove(const std::string& key) override;

    std::optional<Value> value(const std::string& key) const;
    // Writes attempted so far, failed ones included.
    std::size_t writeCount() const { return writeCount_; }
    // While set, every write fails and changes nothing, as a read-only disk would.
    void setFailing(bool failing) { failing_ = failing; }

private:
    bool store(const std::string& key, Value value);

    std::map<std::string, Value> values_;
    std::size_t writeCount_ = 0;
    bool failing_ = false;
};

}  // namespace yipp
