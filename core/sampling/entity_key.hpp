#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "core/common/hash_combine.hpp"

namespace yipp {

// An app (by bundle identifier, or bundle path) or a lone process (by path, or name).
class EntityKey {
public:
    enum class Kind : uint8_t { app = 0, process = 1 };

    EntityKey() = default;
    static EntityKey app(std::string bundleID) { return EntityKey(Kind::app, std::move(bundleID)); }
    static EntityKey process(std::string path) { return EntityKey(Kind::process, std::move(path)); }

    Kind kind() const { return kind_; }
    bool isApp() const { return kind_ == Kind::app; }
    // The bundle identifier for an app, the path for a process.
    const std::string& payload() const { return payload_; }

    friend bool operator==(const EntityKey&, const EntityKey&) = default;

private:
    EntityKey(Kind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_ = Kind::process;
    std::string payload_;
};

// {"app":{"bundleID":…}} or {"process":{"path":…}}; decoding throws DecodingError.
void to_json(nlohmann::json& json, const EntityKey& key);
void from_json(const nlohmann::json& json, EntityKey& key);

}  // namespace yipp

template <>
struct std::hash<yipp::EntityKey> {
    std::size_t operator()(const yipp::EntityKey& key) const noexcept {
        std::size_t seed = 0;
        yipp::hashCombine(seed, static_cast<int>(key.kind()));
        yipp::hashCombine(seed, key.payload());
        return seed;
    }
};
